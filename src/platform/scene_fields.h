// Declared fields: each engine component and each behaviour lists its scene-data fields once
// (key, member, type, allowed names); the loader reads through the list, reports every key it
// does not declare, and the documentation of the scene format is printed from the same list.
//
//     platform::Fields<IronClick> f;
//     SCENE_FIELD(f, CountIron);                 // key "CountIron" -> IronClick::CountIron
//     f.add("raycast", &Image::raycast_target);  // a key that differs from the member
//     f.add_enum("align", &Text::align, {{"right", TextAlign::Right}, ...});
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/asset_path.h"
#include "platform/data/json_read.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object_ref.h"

namespace platform {

class SceneLoader;

// One declared field as the documentation shows it.
struct FieldDoc {
    std::string key;
    std::string type;
    std::vector<FieldDoc> record;  // the fields of each entry of a list of records
    std::string range;             // "min to max: why", empty when the field declares none
};

// Reads an array of `min` to `max` numbers into `out`; false for anything else.
bool read_floats(const nlohmann::json& v, size_t min, size_t max, float* out);
// "path[i]": the JSON path of entry `i` of the list at `path`.
std::string indexed(const std::string& path, size_t i);
// Every number in `value` (itself, or each number in a list, nested lists too) lies within
// [min, max]; the first that does not, with its JSON path below `at`, goes to `bad_at`.
bool numbers_within(const nlohmann::json& value, double min, double max, std::string& bad_at);

// The closest of `names` to `typo` within two edits, or empty: for "did you mean" hints.
std::string closest_name(std::string_view typo, const std::vector<std::string>& names);
// `unknown field "spirte" (did you mean "sprite"?)`
std::string unknown_field_message(const std::string& key, const std::vector<std::string>& known);
// `unknown name "rigth" (expected one of right, center, left); did you mean "right"?`
std::string unknown_name_message(const std::string& text, const std::vector<std::string>& known);

// Reads the fields of one behaviour, component or record from its JSON object, reporting bad
// values with their JSON path. Absent keys leave the field as it is. Each read returns whether
// the key was present with a good value.
class FieldReader {
  public:
    FieldReader(SceneLoader& loader, const nlohmann::json& fields, std::string path,
                GameObject* scope);

    bool has(std::string_view key) const;
    const nlohmann::json& raw() const { return *fields_; }
    const std::string& path() const { return path_; }

    bool read(std::string_view key, int& out) const;
    bool read(std::string_view key, float& out) const;
    bool read(std::string_view key, bool& out) const;
    bool read(std::string_view key, std::string& out) const;
    bool read(std::string_view key, AssetPath& out) const;
    bool read(std::string_view key, Vec2& out) const;
    bool read(std::string_view key, Vec3& out) const;
    bool read(std::string_view key, Color& out) const;
    bool read(std::string_view key, ObjectRef& out) const;
    // A physics-layer mask from a list of layer names; every name must be a known layer.
    bool read_mask(std::string_view key, uint32_t& out) const;
    // A component on the referenced object.
    template <class T>
    bool read(std::string_view key, Ref<T>& out) const {
        const nlohmann::json* v = find(key);
        return v && take(*v, out, std::string(key));
    }
    template <class T>
    bool read(std::string_view key, std::vector<T>& out) const {
        const nlohmann::json* v = find(key);
        return v && take(*v, out, std::string(key));
    }
    // Every entry of the list is an object read by `fill` from its own reader.
    template <class R, class Fill>
    bool read_records(std::string_view key, std::vector<R>& out, Fill fill) const {
        const nlohmann::json* v = find(key);
        if (!v) return false;
        if (!v->is_array()) return fail(std::string(key), "expected a list of objects");
        out.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            FieldReader item = entry(std::string(key) + "[" + std::to_string(i) + "]", (*v)[i]);
            R value{};
            fill(value, item);
            out.push_back(std::move(value));
        }
        return true;
    }
    // A reader for a nested value at `suffix` (relative to this reader's path).
    FieldReader entry(const std::string& suffix, const nlohmann::json& value) const;
    // Reports a problem at `suffix` (a key, or a key with an index); always returns false.
    bool fail(const std::string& suffix, std::string_view message) const;
    void error(std::string_view key, std::string_view message) const {
        fail(std::string(key), message);
    }
    SceneLoader& loader() const { return *loader_; }
    GameObject* scope() const { return scope_; }

  private:
    template <class T>
    bool take(const nlohmann::json& v, std::vector<T>& out, const std::string& at) const {
        if (!v.is_array()) return fail(at, "expected a list");
        std::vector<T> items;
        bool good = true;
        for (size_t i = 0; i < v.size(); ++i) {
            T value{};
            good = take(v[i], value, at + "[" + std::to_string(i) + "]") && good;
            items.push_back(std::move(value));
        }
        if (good) out = std::move(items);
        return good;
    }
    const nlohmann::json* find(std::string_view key) const;
    bool take(const nlohmann::json& v, int& out, const std::string& at) const;
    bool take(const nlohmann::json& v, float& out, const std::string& at) const;
    bool take(const nlohmann::json& v, bool& out, const std::string& at) const;
    bool take(const nlohmann::json& v, std::string& out, const std::string& at) const;
    bool take(const nlohmann::json& v, Vec2& out, const std::string& at) const;
    bool take(const nlohmann::json& v, Vec3& out, const std::string& at) const;
    bool take(const nlohmann::json& v, Color& out, const std::string& at) const;
    bool take(const nlohmann::json& v, ObjectRef& out, const std::string& at) const;
    template <class T>
    bool take(const nlohmann::json& v, Ref<T>& out, const std::string& at) const {
        ObjectRef o;
        if (!take(v, o, at)) return false;
        if (!o) {
            out.reset();
            return true;
        }
        T* c = o->get_component<T>();
        if (!c) return fail(at, "the object \"" + o->name() + "\" has no such component");
        out = Ref<T>(c);
        return true;
    }

    SceneLoader* loader_;
    const nlohmann::json* fields_;
    std::string path_;
    GameObject* scope_;  // the template root that "./" paths start from, or null
};

// How a value type reads in the documentation.
template <class M>
struct FieldTypeName;
template <>
struct FieldTypeName<int> {
    static std::string name() { return "whole number"; }
};
template <>
struct FieldTypeName<float> {
    static std::string name() { return "number"; }
};
template <>
struct FieldTypeName<bool> {
    static std::string name() { return "true|false"; }
};
template <>
struct FieldTypeName<std::string> {
    static std::string name() { return "text"; }
};
template <>
struct FieldTypeName<AssetPath> {
    static std::string name() { return "text"; }
};
template <>
struct FieldTypeName<Vec2> {
    static std::string name() { return "[x, y]"; }
};
template <>
struct FieldTypeName<Vec3> {
    static std::string name() { return "[x, y, z]"; }
};
template <>
struct FieldTypeName<Color> {
    static std::string name() { return "colour"; }
};
template <>
struct FieldTypeName<ObjectRef> {
    static std::string name() { return "object"; }
};
template <class T>
struct FieldTypeName<Ref<T>> {
    static std::string name() { return "object (a component on it)"; }
};
template <class T>
struct FieldTypeName<std::vector<T>> {
    static std::string name() { return "list of " + FieldTypeName<T>::name(); }
};

// Engine components read plain values when they are attached and references once every object
// of the scene exists; behaviours read everything at once, after every object exists.
enum class FieldPass { values, links };

template <class T>
class Fields {
  public:
    using Owner = T;
    using Read = std::function<void(T&, const FieldReader&)>;

    // A field stored in a member (of T or of a base of T), read with the member's type.
    template <class M, class C>
    Fields& add(std::string key, M C::*member, FieldPass pass = FieldPass::values) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the type");
        return custom(
            key, FieldTypeName<M>::name(),
            [member, key](T& o, const FieldReader& f) { f.read(key, o.*member); }, pass);
    }
    // A text that must be one of `names`.
    template <class E, class C>
    Fields& add_enum(std::string key, E C::*member, std::vector<std::pair<std::string, E>> names) {
        std::string type;
        for (const auto& [name, value] : names) type += (type.empty() ? "" : "|") + name;
        return custom(key, type, [member, key, names](T& o, const FieldReader& f) {
            std::string text;
            if (!f.read(key, text)) return;
            std::vector<std::string> known;
            for (const auto& [name, value] : names) {
                if (name == text) {
                    o.*member = value;
                    return;
                }
                known.push_back(name);
            }
            f.error(key, unknown_name_message(text, known));
        });
    }
    // A list of records, each an object with its own declared fields.
    template <class R, class C>
    Fields& add_records(std::string key, std::vector<R> C::*member, Fields<R> record) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the type");
        std::vector<FieldDoc> docs = record.docs();
        return custom(
            key, "list of records",
            [member, key, record = std::move(record)](T& o, const FieldReader& f) {
                f.read_records(key, o.*member,
                               [&record](R& r, const FieldReader& item) { record.read(r, item); });
            },
            FieldPass::values, std::move(docs));
    }
    // A physics-layer mask written as a list of layer names.
    template <class C>
    Fields& add_mask(std::string key, uint32_t C::*member) {
        return custom(key, "list of physics layers",
                      [member, key](T& o, const FieldReader& f) { f.read_mask(key, o.*member); });
    }
    // A field read by hand (a setter, a value spread over two members).
    Fields& custom(std::string key, std::string type, Read read, FieldPass pass = FieldPass::values,
                   std::vector<FieldDoc> record = {}) {
        entries_.push_back(
            {{std::move(key), std::move(type), std::move(record)}, std::move(read), pass});
        return *this;
    }
    // The field's numbers (a number, or every number of a list) must lie within [min, max];
    // `why` says what goes wrong outside, for the documentation. The field is declared first.
    Fields& range(std::string_view key, double min, double max, std::string_view why) {
        for (Entry& e : entries_)
            if (e.doc.key == key) e.doc.range = range_text(min, max) + ": " + std::string(why);
        return check([key = std::string(key), min, max](T&, const FieldReader& f) {
            std::string at;
            if (f.has(key) && !numbers_within(f.raw()[key], min, max, at))
                f.error(key + at, "out of its range " + range_text(min, max));
        });
    }
    // A rule over the values read (a range, a list's length), run after every field.
    Fields& check(Read rule) {
        checks_.push_back(std::move(rule));
        return *this;
    }

    // Reports every key of `f` the list does not declare ("comment" is always allowed).
    void report_unknown(const FieldReader& f) const {
        if (!f.raw().is_object()) {
            f.fail("", "expected an object");
            return;
        }
        std::vector<std::string> known;
        for (const Entry& e : entries_) known.push_back(e.doc.key);
        for (const auto& [key, value] : f.raw().items()) {
            if (key == "comment") continue;
            bool declared = false;
            for (const std::string& k : known) declared = declared || k == key;
            if (!declared) f.error(key, unknown_field_message(key, known));
        }
    }
    // Reports unknown keys, reads every declared field present, then runs the checks.
    void read(T& o, const FieldReader& f) const {
        report_unknown(f);
        read_pass(o, f, FieldPass::values);
        read_pass(o, f, FieldPass::links);
    }
    // Reads the declared fields of one pass that are present; checks run with the last pass.
    void read_pass(T& o, const FieldReader& f, FieldPass pass) const {
        if (!f.raw().is_object()) return;
        for (const Entry& e : entries_)
            if (e.pass == pass && f.has(e.doc.key)) e.read(o, f);
        if (pass == FieldPass::links)
            for (const Read& rule : checks_) rule(o, f);
    }
    std::vector<FieldDoc> docs() const {
        std::vector<FieldDoc> out;
        for (const Entry& e : entries_) out.push_back(e.doc);
        return out;
    }

  private:
    struct Entry {
        FieldDoc doc;
        Read read;
        FieldPass pass;
    };
    std::vector<Entry> entries_;
    std::vector<Read> checks_;
};

}  // namespace platform

// A field whose scene-data key is the member's own name: the name is written once.
#define SCENE_FIELD(list, member) \
    (list).add(#member, &std::remove_reference_t<decltype(list)>::Owner::member)
// A list of records whose key is the member's own name.
#define SCENE_RECORDS(list, member, record) \
    (list).add_records(#member, &std::remove_reference_t<decltype(list)>::Owner::member, record)
// A physics-layer mask whose key is the member's own name.
#define SCENE_MASK(list, member) \
    (list).add_mask(#member, &std::remove_reference_t<decltype(list)>::Owner::member)
// An operation a button can call, named after its method.
#define SCENE_OPERATION(type, method) \
    (type).operation(#method, &std::remove_reference_t<decltype(type)>::Owner::method)
