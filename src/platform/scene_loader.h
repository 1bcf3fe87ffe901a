// Builds scenes from JSON data files: objects, engine components, behaviours and their fields,
// templates, and button actions. The format is described in docs/scene-format.md.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/data/json_read.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object_ref.h"
#include "platform/scene_fields.h"

namespace platform {

class Button;
class Scene;
class SceneLoader;

// The behaviour types and operations scene data may name.
class SceneTypes {
  public:
    using Factory = std::function<void(GameObject&, const FieldReader&)>;
    using Finder = std::function<Component*(GameObject&)>;
    struct Operation {
        std::function<void(Component&, const nlohmann::json& arg)> call;
        std::function<bool(const nlohmann::json& arg)> accepts;  // checked when a button is wired
        std::string argument;                                    // for messages: what it takes
    };

    // Registers operations of one behaviour type; returned by `behaviour`.
    template <class T>
    class Entry {
      public:
        using Owner = T;
        Entry(SceneTypes& types, std::string name) : types_(&types), name_(std::move(name)) {}
        template <class Fn>
        Entry& operation(const std::string& op, Fn fn) {
            types_->operation<T>(name_, op, fn);
            return *this;
        }

      private:
        SceneTypes* types_;
        std::string name_;
    };

    template <class T>
    Entry<T> behaviour(const std::string& name, Fields<T> fields = {}) {
        docs_[name] = fields.docs();
        factories_[name] = [fields = std::move(fields)](GameObject& o, const FieldReader& f) {
            fields.read(o.add_component<T>(), f);
        };
        finders_[name] = [](GameObject& o) -> Component* { return o.get_component<T>(); };
        return Entry<T>(*this, name);
    }
    // An operation a button can call; `fn` takes the behaviour and, optionally, one argument
    // (a whole number, a number or a text).
    template <class T, class C>
    void operation(const std::string& type, const std::string& name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        operations_[type + "." + name] = {
            [fn](Component& c, const nlohmann::json&) { (static_cast<T&>(c).*fn)(); },
            [](const nlohmann::json& arg) { return arg.is_null(); }, "no argument"};
    }
    template <class T, class C, class Arg>
    void operation(const std::string& type, const std::string& name, void (C::*fn)(Arg)) {
        static_assert(std::is_base_of_v<C, T>);
        using Plain = std::remove_cvref_t<Arg>;
        operations_[type + "." + name] = {
            [fn](Component& c, const nlohmann::json& arg) {
                (static_cast<T&>(c).*fn)(argument_of<Plain>(arg));
            },
            [](const nlohmann::json& arg) { return arg.is_null() || accepts<Plain>(arg); },
            FieldTypeName<Plain>::name()};
    }

    const Factory* factory(const std::string& name) const;
    const Operation* find_operation(const std::string& type, const std::string& name) const;
    // The types that registered an operation of this name.
    std::vector<std::string> types_with_operation(const std::string& name) const;
    Component* find_component(const std::string& type, GameObject& object) const;
    const Finder* finder(const std::string& type) const;
    bool knows(const std::string& type) const { return factories_.count(type) != 0; }
    std::vector<std::string> names() const;
    // A physics layer scene data may name; the engine registers it when a scene first names it.
    // A name no registration declared is an error, so a misspelling never makes a new layer.
    void physics_layer(std::string name) { layers_.push_back(std::move(name)); }
    const std::vector<std::string>& declared_layers() const { return layers_; }
    bool declares_layer(std::string_view name) const {
        return std::find(layers_.begin(), layers_.end(), name) != layers_.end();
    }
    // The declared fields of each behaviour type, by type name.
    const std::map<std::string, std::vector<FieldDoc>>& docs() const { return docs_; }

  private:
    template <class Plain>
    static bool accepts(const nlohmann::json& arg);
    template <class Plain>
    static Plain argument_of(const nlohmann::json& arg);

    std::map<std::string, Factory> factories_;
    std::map<std::string, Finder> finders_;
    std::map<std::string, Operation> operations_;
    std::map<std::string, std::vector<FieldDoc>> docs_;
    std::vector<std::string> layers_;
};

template <>
inline bool SceneTypes::accepts<int>(const nlohmann::json& arg) {
    return json_int32(arg).has_value();
}
template <>
inline bool SceneTypes::accepts<float>(const nlohmann::json& arg) {
    return json_float(arg).has_value();
}
template <>
inline bool SceneTypes::accepts<std::string>(const nlohmann::json& arg) {
    return arg.is_string();
}
template <>
inline int SceneTypes::argument_of<int>(const nlohmann::json& arg) {
    return json_int32(arg).value_or(0);
}
template <>
inline float SceneTypes::argument_of<float>(const nlohmann::json& arg) {
    return json_float(arg).value_or(0.0f);
}
template <>
inline std::string SceneTypes::argument_of<std::string>(const nlohmann::json& arg) {
    return arg.is_string() ? arg.get<std::string>() : std::string();
}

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
    // Errors name the file as `source` (the name the player sees), or as its path.
    [[nodiscard]] SceneLoadResult load_file(const std::filesystem::path& file,
                                            const std::string& source = {});
    [[nodiscard]] SceneLoadResult load_json(const nlohmann::json& document,
                                            const std::string& source);

    // Resolves a reference as written in scene data; `scope` is the template root for "./".
    ObjectRef resolve(const nlohmann::json& ref, GameObject* scope, std::string* error) const;
    // Adds the actions listed under `key` of `f` to the button's click event.
    void wire_button(Button& button, const FieldReader& f, std::string_view key);
    // The engine's index of a physics layer named in scene data, or -1 for an unknown name.
    int layer_index(const nlohmann::json& name) const;
    std::string unknown_layer_message(const nlohmann::json& name) const;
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
        std::string source;  // the file the object came from (a template file or the scene)
    };
    // `relative` is under content/.
    void load_templates_file(const std::string& relative);
    GameObject* build_object(const nlohmann::json& data, GameObject* parent, bool as_template,
                             const std::string& path, GameObject* scope, int depth);
    void check_object_keys(const nlohmann::json& data, const std::string& path);
    void add_references(const Pending& p);
    void add_behaviours(const Pending& p);
    std::function<void()> action_listener(GameObject& o, const FieldReader& action);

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
