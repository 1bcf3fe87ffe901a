// Builds scenes from JSON data files: objects, engine components, behaviours and their fields,
// templates, and button actions. The format is described in docs/scene-format.md.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object_ref.h"

namespace platform {

class Scene;
class SceneLoader;

// Reads the fields of one behaviour (or record) from its JSON object, reporting bad values with
// their JSON path. Absent keys leave the field as it is.
class FieldReader {
  public:
    FieldReader(SceneLoader& loader, const nlohmann::json& fields, std::string path,
                GameObject* scope);

    bool has(std::string_view key) const { return fields_.is_object() && fields_.contains(key); }
    const nlohmann::json& raw() const { return fields_; }
    const std::string& path() const { return path_; }

    void read(std::string_view key, int& out) const;
    void read(std::string_view key, float& out) const;
    void read(std::string_view key, bool& out) const;
    void read(std::string_view key, std::string& out) const;
    void read(std::string_view key, Vec2& out) const;
    void read(std::string_view key, Vec3& out) const;
    void read(std::string_view key, Color& out) const;
    void read(std::string_view key, ObjectRef& out) const;
    // A physics-layer mask from a list of layer names.
    void read_mask(std::string_view key, uint32_t& out) const;
    // A component on the referenced object.
    template <class T>
    void read(std::string_view key, Ref<T>& out) const {
        ObjectRef o;
        read(key, o);
        if (!has(key)) return;
        if (!o) return;
        T* c = o->get_component<T>();
        if (!c) {
            error(key, "the object has no such component");
            return;
        }
        out = Ref<T>(c);
    }
    template <class T>
    void read(std::string_view key, std::vector<T>& out) const {
        if (!has(key)) return;
        const nlohmann::json& list = fields_.at(std::string(key));
        if (!list.is_array()) {
            error(key, "expected a list");
            return;
        }
        out.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            FieldReader item(*loader_, nlohmann::json{{"v", list[i]}},
                             path_ + "." + std::string(key) + "[" + std::to_string(i) + "]",
                             scope_);
            T value{};
            item.read_item(value);
            out.push_back(std::move(value));
        }
    }
    // A list of records, each read by `fill` from its own object.
    template <class T, class Fill>
    void read_records(std::string_view key, std::vector<T>& out, Fill fill) const {
        if (!has(key)) return;
        const nlohmann::json& list = fields_.at(std::string(key));
        if (!list.is_array()) {
            error(key, "expected a list of objects");
            return;
        }
        out.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            FieldReader item(*loader_, list[i],
                             path_ + "." + std::string(key) + "[" + std::to_string(i) + "]",
                             scope_);
            T value{};
            fill(value, item);
            out.push_back(std::move(value));
        }
    }
    // A nested object read by its own reader.
    FieldReader sub(std::string_view key) const;
    void error(std::string_view key, std::string_view message) const;
    SceneLoader& loader() const { return *loader_; }

  private:
    template <class T>
    void read_item(T& value) const {
        read("v", value);
    }

    SceneLoader* loader_;
    nlohmann::json fields_;
    std::string path_;
    GameObject* scope_;  // the template root that "./" paths start from, or null
};

// The behaviour types and operations scene data may name.
class SceneTypes {
  public:
    using Factory = std::function<void(GameObject&, const FieldReader&)>;
    using Operation = std::function<void(Component&, const nlohmann::json& arg)>;
    using Finder = std::function<Component*(GameObject&)>;

    template <class T, class Fill>
    void behaviour(const std::string& name, Fill fill) {
        factories_[name] = [fill](GameObject& o, const FieldReader& f) {
            fill(o.add_component<T>(), f);
        };
        finders_[name] = [](GameObject& o) -> Component* { return o.get_component<T>(); };
    }
    template <class T>
    void behaviour(const std::string& name) {
        behaviour<T>(name, [](T&, const FieldReader&) {});
    }
    // An operation a button can call; `fn` takes the behaviour and, optionally, one argument.
    template <class T>
    void operation(const std::string& type, const std::string& name, void (T::*fn)()) {
        operations_[type + "." + name] = [fn](Component& c, const nlohmann::json&) {
            (static_cast<T&>(c).*fn)();
        };
    }
    template <class T, class Arg>
    void operation(const std::string& type, const std::string& name, void (T::*fn)(Arg)) {
        using Plain = std::remove_cvref_t<Arg>;
        operations_[type + "." + name] = [fn](Component& c, const nlohmann::json& arg) {
            (static_cast<T&>(c).*fn)(arg.is_null() ? Plain{} : arg.get<Plain>());
        };
    }

    const Factory* factory(const std::string& name) const;
    const Operation* find_operation(const std::string& type, const std::string& name) const;
    // The types that registered an operation of this name.
    std::vector<std::string> types_with_operation(const std::string& name) const;
    Component* find_component(const std::string& type, GameObject& object) const;
    const Finder* finder(const std::string& type) const;
    bool knows(const std::string& type) const { return factories_.count(type) != 0; }

  private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, Finder> finders_;
    std::map<std::string, Operation> operations_;
};

struct [[nodiscard]] SceneLoadResult {
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
    std::string message() const;
};

class SceneLoader {
  public:
    SceneLoader(Scene& scene, const SceneTypes& types) : scene_(&scene), types_(&types) {}

    // Adds the file's templates and objects to the scene. Errors name the file and JSON path;
    // what could be built is kept.
    SceneLoadResult load_file(const std::filesystem::path& file);
    SceneLoadResult load_json(const nlohmann::json& document, const std::string& source);

    // Resolves a reference as written in scene data; `scope` is the template root for "./".
    ObjectRef resolve(const nlohmann::json& ref, GameObject* scope, std::string* error) const;
    void report(std::string message) { result_.errors.push_back(std::move(message)); }
    Scene& scene() const { return *scene_; }
    const SceneTypes& types() const { return *types_; }
    const std::string& source() const { return source_; }

  private:
    struct Pending {
        GameObject* object;
        const nlohmann::json* data;
        std::string path;
        GameObject* scope;
    };
    void load_templates_file(const std::filesystem::path& file);
    GameObject* build_object(const nlohmann::json& data, GameObject* parent, bool as_template,
                             const std::string& path, GameObject* scope);
    void add_components(GameObject& o, const nlohmann::json& data, const std::string& path,
                        GameObject* scope);
    void add_references(const Pending& p);
    void add_behaviours(const Pending& p);
    void wire_button(GameObject& o, const nlohmann::json& actions, const std::string& path,
                     GameObject* scope);

    Scene* scene_;
    const SceneTypes* types_;
    std::string source_;
    SceneLoadResult result_;
    std::vector<std::unique_ptr<nlohmann::json>> documents_;  // kept alive for the second pass
    std::vector<Pending> pending_;
    std::map<std::string, ObjectRef, std::less<>> templates_;
};

// Parses "#rrggbb", "#rrggbbaa" or [r, g, b, a].
bool parse_color(const nlohmann::json& value, Color& out);

}  // namespace platform
