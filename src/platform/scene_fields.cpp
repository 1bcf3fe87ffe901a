// Declared fields: reading each kind of field value from scene data, with its errors.
#include "platform/scene_fields.h"

#include <algorithm>

#include "platform/data/json_read.h"
#include "platform/scene_loader.h"

namespace platform {

using nlohmann::json;

// The size is checked before anything is written, so `out` needs room for `max` floats and no
// more. Places beyond the list's length keep what the caller put there, which is how the Vec3 and
// colour readers get their defaults. A bad entry may leave `out` partly written, so callers pass a
// scratch array.
bool read_floats(const json& v, size_t min, size_t max, float* out) {
    if (!v.is_array() || v.size() < min || v.size() > max) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        std::optional<float> x = json_float(v[i]);
        if (!x) return false;
        out[i] = *x;
    }
    return true;
}

std::string indexed(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// The path is put together from the inside out while the recursion returns, so `bad_at` must start
// empty. For [[1, 99]] with a maximum of 10, the inner call writes "[1]" and the outer one makes
// it "[0][1]".
bool numbers_within(const nlohmann::json& value, double min, double max, std::string& bad_at) {
    if (value.is_number()) {
        const double v = value.get<double>();
        return v >= min && v <= max;
    }
    if (!value.is_array()) return true;  // the field's own read reports a wrong type
    for (size_t i = 0; i < value.size(); ++i) {
        if (!numbers_within(value[i], min, max, bad_at)) {
            bad_at = "[" + std::to_string(i) + "]" + bad_at;
            return false;
        }
    }
    return true;
}

// The limit starts at 3 and a name must beat it strictly, so two edits still match, and on a tie
// the earlier name wins. "spirte" is two substitutions away from "sprite", so it is suggested.
std::string closest_name(std::string_view typo, const std::vector<std::string>& names) {
    // No name is this long; a typo of one is not worth the quadratic comparison.
    if (typo.size() > kMaxQuotedBytes) return {};
    std::string best;
    size_t best_distance = 3;
    std::vector<size_t> row, previous;
    for (const std::string& name : names) {
        // Levenshtein distance, one row at a time.
        previous.resize(name.size() + 1);
        row.resize(name.size() + 1);
        for (size_t j = 0; j <= name.size(); ++j) previous[j] = j;
        for (size_t i = 1; i <= typo.size(); ++i) {
            row[0] = i;
            for (size_t j = 1; j <= name.size(); ++j)
                row[j] = std::min({previous[j] + 1, row[j - 1] + 1,
                                   previous[j - 1] + (typo[i - 1] == name[j - 1] ? 0u : 1u)});
            // After the swap `previous` holds the row just computed, so the finished distance is
            // read from its last element, also when `typo` is empty and the loop never runs.
            std::swap(row, previous);
        }
        if (previous[name.size()] < best_distance) {
            best_distance = previous[name.size()];
            best = name;
        }
    }
    return best;
}

// The hint is added only when a known key is close enough; unlike the message for names, this one
// does not list what is allowed.
std::string unknown_field_message(const std::string& key, const std::vector<std::string>& known) {
    std::string hint = closest_name(key, known);
    return "unknown field " + quote_excerpt(key) +
           (hint.empty() ? std::string() : " (did you mean \"" + hint + "\"?)");
}

std::string unknown_name_message(const std::string& text, const std::vector<std::string>& known) {
    std::string list;
    for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
    std::string hint = closest_name(text, known);
    return "unknown name " + quote_excerpt(text) + " (expected one of " + list + ")" +
           (hint.empty() ? std::string() : "; did you mean \"" + hint + "\"?");
}

// The reader keeps pointers to the loader and the JSON value, so both must outlive it; only the
// path is its own copy.
FieldReader::FieldReader(SceneLoader& loader, const json& fields, std::string path,
                         GameObject* scope)
    : loader_(&loader), fields_(&fields), path_(std::move(path)), scope_(scope) {}

// True also for a key whose value is null, so a field can be present without holding a usable
// value.
bool FieldReader::has(std::string_view key) const {
    return fields_->is_object() && fields_->contains(key);
}

const json* FieldReader::find(std::string_view key) const {
    if (!fields_->is_object()) return nullptr;
    auto it = fields_->find(key);
    return it == fields_->end() ? nullptr : &*it;
}

// A dot joins a key to the path but not an index: "objects[0]" with "sprite" gives
// "objects[0].sprite", while "[2]" is appended as it is. The new reader keeps the same scope, so
// "./" paths work at any depth.
FieldReader FieldReader::entry(const std::string& suffix, const json& value) const {
    return FieldReader(*loader_, value,
                       path_ + (suffix.empty() || suffix[0] == '[' ? "" : ".") + suffix, scope_);
}

// The report reads "source: path: message". Returning false lets a reader report and give up in a
// single return statement.
bool FieldReader::fail(const std::string& suffix, std::string_view message) const {
    std::string at = path_;
    if (!suffix.empty()) at += (suffix[0] == '[' || at.empty() ? "" : ".") + suffix;
    loader_->report(loader_->source() + ": " + at + ": " + std::string(message));
    return false;
}

// An absent key returns false without a report, as fields are optional here; a present but bad
// value is reported by the matching take().
#define READ_BY_TAKE(Type)                                          \
    bool FieldReader::read(std::string_view key, Type& out) const { \
        const json* v = find(key);                                  \
        return v && take(*v, out, std::string(key));                \
    }
READ_BY_TAKE(int)
READ_BY_TAKE(float)
READ_BY_TAKE(bool)
READ_BY_TAKE(std::string)
READ_BY_TAKE(Vec2)
READ_BY_TAKE(Vec3)
READ_BY_TAKE(Color)
READ_BY_TAKE(ObjectRef)
#undef READ_BY_TAKE

bool FieldReader::take(const json& v, int& out, const std::string& at) const {
    // A number written as 3.0 is a float in the JSON library and is refused here, even though its
    // value is whole.
    if (!v.is_number_integer() && !v.is_number_unsigned())
        return fail(at, "expected a whole number");
    std::optional<int32_t> n = json_int32(v);
    if (!n) return fail(at, "out of range");
    out = *n;
    return true;
}
bool FieldReader::take(const json& v, float& out, const std::string& at) const {
    if (!v.is_number()) return fail(at, "expected a number");
    std::optional<float> n = json_float(v);
    if (!n) return fail(at, "out of range");
    out = *n;
    return true;
}
bool FieldReader::take(const json& v, bool& out, const std::string& at) const {
    if (!v.is_boolean()) return fail(at, "expected true or false");
    out = v.get<bool>();
    return true;
}
bool FieldReader::take(const json& v, std::string& out, const std::string& at) const {
    if (!v.is_string()) return fail(at, "expected a text");
    out = v.get<std::string>();
    return true;
}
// Goes through the text overload, so a wrong type is reported there and `out` is assigned only
// after a good read.
bool FieldReader::read(std::string_view key, AssetPath& out) const {
    std::string text;
    if (!read(key, text)) return false;
    out = text;
    return true;
}
bool FieldReader::take(const json& v, Vec2& out, const std::string& at) const {
    float c[2];
    if (!read_floats(v, 2, 2, c)) return fail(at, "expected [x, y]");
    out = {c[0], c[1]};
    return true;
}
bool FieldReader::take(const json& v, Vec3& out, const std::string& at) const {
    // Two numbers are enough: [4, 5] reads as (4, 5, 0). A caller that needs another default for z
    // has to look at the list's length itself, as the loader does for "scale".
    float c[3] = {0, 0, 0};
    if (!read_floats(v, 2, 3, c)) return fail(at, "expected [x, y, z]");
    out = {c[0], c[1], c[2]};
    return true;
}
bool FieldReader::take(const json& v, Color& out, const std::string& at) const {
    if (!parse_color(v, out)) return fail(at, "expected a colour \"#rrggbb[aa]\" or [r, g, b, a]");
    return true;
}
bool FieldReader::take(const json& v, ObjectRef& out, const std::string& at) const {
    // An explicit null clears the reference and counts as a good read, so a caller that needs an
    // object must still test the result.
    if (v.is_null()) {
        out.reset();
        return true;
    }
    std::string why;
    ObjectRef r = loader_->resolve(v, scope_, &why);
    if (!r) return fail(at, why);
    out = r;
    return true;
}

// The loop goes on after an unknown name so that each bad entry is reported at its own index, but
// `out` changes only if all were known. Layers 2 and 5 give 4 | 32 = 36; an empty list is valid
// and gives 0.
bool FieldReader::read_mask(std::string_view key, uint32_t& out) const {
    const json* v = find(key);
    if (!v) return false;
    const std::string at(key);
    if (!v->is_array()) return fail(at, "expected a list of physics layers");
    uint32_t mask = 0;
    bool good = true;
    for (size_t i = 0; i < v->size(); ++i) {
        const json& name = (*v)[i];
        int layer = loader_->layer_index(name);
        if (layer < 0) {
            good = fail(indexed(at, i), loader_->unknown_layer_message(name));
            continue;
        }
        mask |= 1u << layer;
    }
    if (good) out = mask;
    return good;
}

}  // namespace platform
