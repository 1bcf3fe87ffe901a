// The walk over a parsed rig document that checks every field and builds the Rig.
#include "platform/anim/rig_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <numeric>

#include "platform/data/json_read.h"

namespace platform {
namespace {

using nlohmann::json;

// Builds a Rig from a JSON tree in one pass, taking bones first, then parts, then animations,
// because each stage turns names into indices by searching what the earlier stages put in the rig.
// The readers return false on a fault, and their callers pass that straight up, so the first
// message left in the shared error text is the one reported. A path such as "bones[2]" is handed
// down and extended at each level so that a message can name the exact field. The entry point at
// the end makes one reader per document and hands out either the finished rig or that message.
std::string in_quotes(std::string_view s) {
    return quote_excerpt(s);
}
// Counts from zero, as the JSON array does: "bones" and 2 give "bones[2]".
std::string indexed(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// `ext` must be lower case and include its dot, since only the path's characters are lowered:
// "Hero.PNG" matches ".png". A path no longer than the extension is refused, which also keeps the
// subtraction below from wrapping around.
bool has_extension(std::string_view path, std::string_view ext) {
    if (path.size() <= ext.size()) return false;
    const std::string_view tail = path.substr(path.size() - ext.size());
    // The tail has exactly the length of `ext`, so the three-iterator form cannot run past its
    // end. The cast matters because tolower is undefined for negative char values, which bytes of
    // non-ASCII names can be.
    return std::equal(tail.begin(), tail.end(), ext.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// Images are relative paths inside assets/: no root, no drive, no way up.
bool is_asset_image_path(std::string_view path) {
    // The empty test has to come first, since front() on an empty view is undefined. Backslashes
    // and colons are refused on every platform, so a rig is judged the same way wherever it is
    // loaded.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find(':') != std::string_view::npos)
        return false;
    // Compares whole pieces between slashes, so "a/../b.png" and "a//b.png" are refused while
    // "a/..b.png" passes.
    std::string_view rest = path;
    while (true) {
        const size_t slash = rest.find('/');
        // Without a further slash the count is npos and the piece is all that remains, so the last
        // piece is checked too before the loop ends.
        const std::string_view piece = rest.substr(0, slash);
        if (piece.empty() || piece == "." || piece == "..") return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return has_extension(path, ".svg") || has_extension(path, ".png");
}

// Converting a double beyond float's range is undefined, so the range is checked first.
std::optional<float> to_float(const json& number) {
    return json_float(number);
}

// Walks the JSON document; the first fault stops the walk and is kept as the error.
class RigReader {
  public:
    // Keeps only a view of the source name, so the text behind it must outlive the reader.
    explicit RigReader(std::string_view source) : source_(source) {}

    std::optional<Rig> read(const json& root);
    // Meaningful only after read() has returned nothing; until a fault it is empty.
    const std::string& error() const { return error_; }

  private:
    // Returns false in every case so that callers can write `return fail(...)`. A typical result
    // is "hero.rig.json: parts[0].width: must not be negative". Each call overwrites the message
    // before it, so a caller must stop after a failure or the first fault is lost.
    bool fail(const std::string& field, const std::string& message) {
        error_ = std::string(source_) + ": " + field + ": " + message;
        return false;
    }

    bool read_bones(const json& list, Rig& rig);
    // Takes the whole list rather than one item, because explaining an unresolved parent means
    // looking at the bones further down.
    bool read_bone(const json& list, size_t index, Rig& rig);
    bool read_parts(const json& list, Rig& rig);
    bool read_part(const json& item, const std::string& path, Rig& rig);
    bool read_animations(const json& map, Rig& rig);
    bool read_animation(const json& item, const std::string& path, const Rig& rig,
                        Animation& animation);
    bool read_bone_timeline(const json& item, const std::string& path, BoneTimeline& timeline);
    bool read_part_timeline(const json& item, const std::string& path, PartTimeline& timeline);
    bool read_events(const json& list, const std::string& path, Animation& animation);

    // `read_value` is called with the key's object, its path and a T to fill. It must report its
    // own fault through fail() before returning false, as read_keys adds no message for it.
    template <typename T, typename ReadValue>
    bool read_keys(const json& list, const std::string& path, std::vector<Keyframe<T>>& keys,
                   ReadValue read_value);

    // The fallback covers an absent key only. A key that is present with the wrong type or an
    // unusable value fails even when a fallback is given.
    bool number(const json& object, const char* key, const std::string& path, float& out,
                std::optional<float> fallback = std::nullopt);
    bool text(const json& object, const char* key, const std::string& path, std::string& out);
    bool image(const json& object, const char* key, const std::string& path, std::string& out);
    bool pair(const json& object, const char* key, const std::string& path, Vec2& out);
    bool object_at(const json& value, const std::string& path);
    const json* required(const json& object, const char* key, const std::string& path);

    std::string_view source_;
    std::string error_;
};

// Top-level fields come with an empty path and must not gain a leading dot: "" and "bones" give
// "bones", while "parts[0]" and "width" give "parts[0].width".
std::string field(const std::string& path, const char* key) {
    return path.empty() ? std::string(key) : path + "." + key;
}

// The returned rig is complete or absent; a half-filled one is dropped with the local variable on
// any fault.
std::optional<Rig> RigReader::read(const json& root) {
    if (!object_at(root, "(top level)")) return std::nullopt;
    Rig rig;
    // Each lookup runs only if the one before succeeded. Otherwise a document lacking both "bones"
    // and "parts" would have the first message overwritten by the second. A non-null `animations`
    // therefore also proves that the other two pointers can be dereferenced.
    const json* bones = required(root, "bones", "");
    const json* parts = bones ? required(root, "parts", "") : nullptr;
    const json* animations = parts ? required(root, "animations", "") : nullptr;
    if (!animations || !text(root, "name", "", rig.name) || !read_bones(*bones, rig) ||
        !read_parts(*parts, rig) || !read_animations(*animations, rig))
        return std::nullopt;

    // Starts from file order and sorts indices rather than the parts themselves, so the part
    // indices held by the timelines stay valid. Orders 5, 0, 5 give the draw order 1, 0, 2: the
    // sort must be stable for parts 0 and 2 to keep their file order.
    rig.draw_order.resize(rig.parts.size());
    std::iota(rig.draw_order.begin(), rig.draw_order.end(), 0);
    std::stable_sort(rig.draw_order.begin(), rig.draw_order.end(), [&rig](int a, int b) {
        return rig.parts[static_cast<size_t>(a)].order < rig.parts[static_cast<size_t>(b)].order;
    });
    return rig;
}

// At least one bone is required, whereas the list of parts may be empty.
bool RigReader::read_bones(const json& list, Rig& rig) {
    if (!list.is_array()) return fail("bones", "must be a list of bones");
    if (list.empty()) return fail("bones", "a rig needs at least one bone");
    // The rig grows by one bone per step, so a bone can refer only to those already read. That is
    // what makes every parent index smaller than its child's and rules out cycles.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!read_bone(list, i, rig)) return false;
    }
    return true;
}

// The bone is built in a local and appended at the very end, so lookups made here see only the
// bones before it.
bool RigReader::read_bone(const json& list, size_t index, Rig& rig) {
    const std::string path = indexed("bones", index);
    const json& item = list[index];
    if (!object_at(item, path)) return false;
    RigBone bone;
    if (!text(item, "name", path, bone.name)) return false;
    // Parents, parts and timelines refer to bones by name, and find_bone returns the first match,
    // so a second bone of that name could never be reached.
    if (rig.find_bone(bone.name) >= 0)
        return fail(path + ".name", "bone " + in_quotes(bone.name) + " is listed twice");

    // A missing "parent" and an explicit null both mean a root and leave the index at -1.
    const auto parent = item.find("parent");
    if (parent != item.end() && !parent->is_null()) {
        // The type test must precede get_ref, which throws on a mismatch instead of reporting
        // through fail().
        if (!parent->is_string()) return fail(path + ".parent", "must be a bone name or null");
        const auto& parent_name = parent->get_ref<const std::string&>();
        bone.parent = rig.find_bone(parent_name);
        if (bone.parent < 0) {
            // An ordering slip and a misspelling are fixed differently, so say which it is.
            const bool listed_later = std::any_of(
                list.begin() + static_cast<long>(index), list.end(), [&parent_name](const json& b) {
                    // Later items have not been checked yet, so this must cope with anything:
                    // value() throws on a non-object, hence the test before it. A missing name
                    // yields null, which never equals a string. The scan can begin at `index`
                    // because find_bone has already covered the earlier bones.
                    return b.is_object() && b.value("name", json()) == parent_name;
                });
            return fail(path + ".parent", listed_later ? "parent " + in_quotes(parent_name) +
                                                             " must be listed before its children"
                                                       : "unknown bone " + in_quotes(parent_name));
        }
    }
    // Left-out placement values mean no offset and no turn.
    if (!number(item, "x", path, bone.position.x, 0.0f) ||
        !number(item, "y", path, bone.position.y, 0.0f) ||
        !number(item, "rotation", path, bone.rotation, 0.0f))
        return false;
    // Asked for only when present, because pair() treats a missing key as a fault. Left out, the
    // scale stays at 1, 1.
    if (item.contains("scale") && !pair(item, "scale", path, bone.scale)) return false;
    // Every list item is either appended or ends the load, so a bone's index in the rig equals its
    // index in the file.
    rig.bones.push_back(std::move(bone));
    return true;
}

bool RigReader::read_parts(const json& list, Rig& rig) {
    if (!list.is_array()) return fail("parts", "must be a list of parts");
    for (size_t i = 0; i < list.size(); ++i) {
        if (!read_part(list[i], indexed("parts", i), rig)) return false;
    }
    return true;
}

// Needs the full list of bones, since the bone named by a part is stored as an index.
bool RigReader::read_part(const json& item, const std::string& path, Rig& rig) {
    if (!object_at(item, path)) return false;
    RigPart part;
    if (!text(item, "name", path, part.name)) return false;
    // Timelines find parts by name, so the same uniqueness rule applies as for bones.
    if (rig.find_part(part.name) >= 0)
        return fail(path + ".name", "part " + in_quotes(part.name) + " is listed twice");
    std::string bone;
    if (!text(item, "bone", path, bone)) return false;
    part.bone = rig.find_bone(bone);
    if (part.bone < 0) return fail(path + ".bone", "unknown bone " + in_quotes(bone));
    // Width and height have no fallback and must be given, while position and rotation default to
    // 0. The size is not taken from the image.
    if (!image(item, "image", path, part.image) ||
        !number(item, "x", path, part.position.x, 0.0f) ||
        !number(item, "y", path, part.position.y, 0.0f) ||
        !number(item, "rotation", path, part.rotation, 0.0f) ||
        !number(item, "width", path, part.width) || !number(item, "height", path, part.height))
        return false;
    // Zero is accepted here and for the height; only negative sizes are refused.
    if (part.width < 0) return fail(path + ".width", "must not be negative");
    if (part.height < 0) return fail(path + ".height", "must not be negative");
    // Left out, the pivot stays at the middle of the image.
    if (item.contains("pivot") && !pair(item, "pivot", path, part.pivot)) return false;

    // Optional, with 0 as the default. The test looks at how the number was stored, so 2 is
    // accepted but 2.0, held as floating point, is not.
    if (const auto order = item.find("order"); order != item.end()) {
        if (!order->is_number_integer()) return fail(path + ".order", "must be a whole number");
        // Checked for unsigned values too: 2^64-1 read as a signed number would be -1.
        const std::optional<int32_t> value = json_int32(*order);
        if (!value) return fail(path + ".order", "is out of range");
        part.order = *value;
    }
    // Only the JSON literals count; 0, 1 or "true" are refused.
    if (const auto tint = item.find("tint"); tint != item.end()) {
        if (!tint->is_boolean()) return fail(path + ".tint", "must be true or false");
        part.tint = tint->get<bool>();
    }
    rig.parts.push_back(std::move(part));
    return true;
}

// The JSON object keeps its keys sorted, so animations end up in name order rather than file
// order. It also holds each key once, which is why no duplicate check is needed here, unlike for
// bones and parts.
bool RigReader::read_animations(const json& map, Rig& rig) {
    if (!map.is_object()) return fail("animations", "must be an object of named animations");
    for (const auto& [name, item] : map.items()) {
        Animation animation;
        animation.name = name;
        if (!read_animation(item, "animations." + name, rig, animation)) return false;
        rig.animations.push_back(std::move(animation));
    }
    return true;
}

// The rig is read-only at this stage: bones and parts are complete and serve just to resolve
// names. The three sections are optional, and an animation without any of them is valid.
bool RigReader::read_animation(const json& item, const std::string& path, const Rig& rig,
                               Animation& animation) {
    // The duration must be given, and 0 is accepted.
    if (!object_at(item, path) || !number(item, "duration", path, animation.duration)) return false;
    if (animation.duration < 0) return fail(path + ".duration", "must not be negative");

    if (const auto bones = item.find("bones"); bones != item.end()) {
        const std::string bones_path = path + ".bones";
        if (!object_at(*bones, bones_path)) return false;
        // Keys are unique in the object, so a bone gets at most one timeline per animation. The
        // index stored here fits this rig alone.
        for (const auto& [name, timeline_json] : bones->items()) {
            BoneTimeline timeline;
            timeline.bone = rig.find_bone(name);
            if (timeline.bone < 0) return fail(bones_path, "unknown bone " + in_quotes(name));
            if (!read_bone_timeline(timeline_json, bones_path + "." + name, timeline)) return false;
            animation.bones.push_back(std::move(timeline));
        }
    }
    if (const auto parts = item.find("parts"); parts != item.end()) {
        const std::string parts_path = path + ".parts";
        if (!object_at(*parts, parts_path)) return false;
        for (const auto& [name, timeline_json] : parts->items()) {
            PartTimeline timeline;
            timeline.part = rig.find_part(name);
            if (timeline.part < 0) return fail(parts_path, "unknown part " + in_quotes(name));
            if (!read_part_timeline(timeline_json, parts_path + "." + name, timeline)) return false;
            animation.parts.push_back(std::move(timeline));
        }
    }
    if (const auto events = item.find("events"); events != item.end())
        return read_events(*events, path + ".events", animation);
    return true;
}

// An unknown channel name is an error rather than being skipped, so a slip such as "rotation" for
// "rotate" is reported instead of silently losing the movement. Channels that are not listed leave
// their vectors empty.
bool RigReader::read_bone_timeline(const json& item, const std::string& path,
                                   BoneTimeline& timeline) {
    if (!object_at(item, path)) return false;
    // A rotation key looks like {"t": 0.5, "v": 30}.
    auto angle = [this](const json& key, const std::string& at, float& out) {
        return number(key, "v", at, out);
    };
    // Both axes must be present in every key, with no default for the one that does not move. The
    // && keeps a fault in x from being overwritten by one in y.
    auto xy = [this](const json& key, const std::string& at, Vec2& out) {
        return number(key, "x", at, out.x) && number(key, "y", at, out.y);
    };
    for (const auto& [name, keys] : item.items()) {
        const std::string at = path + "." + name;
        bool ok = false;
        if (name == "rotate")
            ok = read_keys(keys, at, timeline.rotate, angle);
        else if (name == "translate")
            ok = read_keys(keys, at, timeline.translate, xy);
        else if (name == "scale")
            ok = read_keys(keys, at, timeline.scale, xy);
        else
            return fail(at, "unknown timeline (a bone has rotate, translate and scale)");
        if (!ok) return false;
    }
    return true;
}

// Works like the bone version, with a range rule for alpha and the asset path rule for images.
bool RigReader::read_part_timeline(const json& item, const std::string& path,
                                   PartTimeline& timeline) {
    if (!object_at(item, path)) return false;
    auto alpha = [this](const json& key, const std::string& at, float& out) {
        if (!number(key, "v", at, out)) return false;
        // Limits the keys themselves. Values between keys can still leave the range through an
        // overshooting ease, so the sampler clamps as well.
        if (out < 0 || out > 1) return fail(at + ".v", "alpha must be between 0 and 1");
        return true;
    };
    // Swapped-in images obey the same path rules as the part's own image.
    auto picture = [this](const json& key, const std::string& at, std::string& out) {
        return image(key, "v", at, out);
    };
    for (const auto& [name, keys] : item.items()) {
        const std::string at = path + "." + name;
        bool ok = false;
        if (name == "alpha")
            ok = read_keys(keys, at, timeline.alpha, alpha);
        else if (name == "image")
            ok = read_keys(keys, at, timeline.image, picture);
        else
            return fail(at, "unknown timeline (a part has alpha and image)");
        if (!ok) return false;
    }
    return true;
}

// Appends checked keys to `keys`, which the callers pass in empty. An empty list is accepted and
// leaves the channel just as if it had not been written, so users of a channel must test for that.
template <typename T, typename ReadValue>
bool RigReader::read_keys(const json& list, const std::string& path, std::vector<Keyframe<T>>& keys,
                          ReadValue read_value) {
    if (!list.is_array()) return fail(path, "must be a list of keys");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = indexed(path, i);
        const json& item = list[i];
        Keyframe<T> key;
        if (!object_at(item, at) || !number(item, "t", at, key.t) ||
            !read_value(item, at, key.value))
            return false;
        if (key.t < 0) return fail(at + ".t", "must not be negative");
        // Equal times are allowed and make an instant jump: keys at 1.0 with values 10 and 20
        // switch from 10 to 20 at that moment. Going backwards is refused because sampling does a
        // binary search over the times.
        if (!keys.empty() && key.t < keys.back().t)
            return fail(at + ".t", "keys must be in time order");
        // Left out, the curve is linear. An ease on the first key is checked but has no effect on
        // sampling, as no key comes before it.
        if (const auto ease_json = item.find("ease"); ease_json != item.end()) {
            if (!ease_json->is_string()) return fail(at + ".ease", "must be an easing name");
            const auto& ease_text = ease_json->get_ref<const std::string&>();
            const std::optional<Ease> curve = ease_from_name(ease_text);
            if (!curve) return fail(at + ".ease", "unknown easing " + in_quotes(ease_text));
            key.ease = *curve;
        }
        keys.push_back(std::move(key));
    }
    return true;
}

// Unlike keys, events may be written in any order, as they are sorted below.
bool RigReader::read_events(const json& list, const std::string& path, Animation& animation) {
    if (!list.is_array()) return fail(path, "must be a list of events");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = indexed(path, i);
        AnimationEvent event;
        if (!object_at(list[i], at) || !number(list[i], "t", at, event.t) ||
            !text(list[i], "name", at, event.name))
            return false;
        if (event.t < 0) return fail(at + ".t", "must not be negative");
        animation.events.push_back(std::move(event));
    }
    // Stable, so events that share a time keep their file order.
    std::stable_sort(animation.events.begin(), animation.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.t < b.t; });
    return true;
}

// The result points into `object` and lives only as long as the document does. Null means the
// fault has already been recorded, so the caller just has to stop.
const json* RigReader::required(const json& object, const char* key, const std::string& path) {
    const auto it = object.find(key);
    if (it == object.end()) {
        fail(field(path, key), "missing");
        return nullptr;
    }
    return &*it;
}

// `out` is written only on success. An explicit null counts as present and is refused as not being
// a number, even where a fallback exists.
bool RigReader::number(const json& object, const char* key, const std::string& path, float& out,
                       std::optional<float> fallback) {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (fallback) {
            out = *fallback;
            return true;
        }
        return fail(field(path, key), "missing");
    }
    if (!it->is_number()) return fail(field(path, key), "must be a number");
    const std::optional<float> value = to_float(*it);
    if (!value) return fail(field(path, key), "is out of range");
    out = *value;
    return true;
}

// Empty strings are refused along with other types, so names and image paths are never blank. The
// string test comes first because get_ref would throw on another type.
bool RigReader::text(const json& object, const char* key, const std::string& path,
                     std::string& out) {
    const json* value = required(object, key, path);
    if (!value) return false;
    if (!value->is_string() || value->get_ref<const std::string&>().empty())
        return fail(field(path, key), "must be a non-empty text");
    out = value->get<std::string>();
    return true;
}

// `out` already holds the text when the path rule is tested, and the message quotes it from there.
// After a failure its content must not be used.
bool RigReader::image(const json& object, const char* key, const std::string& path,
                      std::string& out) {
    if (!text(object, key, path, out)) return false;
    if (!is_asset_image_path(out))
        return fail(field(path, key),
                    in_quotes(out) + " must be a relative .svg or .png path under assets/");
    return true;
}

// Has no fallback, so callers with an optional field test for the key first. The array and size
// tests must stay ahead of the indexing. Both numbers are converted before `out` is set, so it
// never ends up with one new and one old component.
bool RigReader::pair(const json& object, const char* key, const std::string& path, Vec2& out) {
    const auto it = object.find(key);
    if (it == object.end()) return fail(field(path, key), "missing");
    const json& value = *it;
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        return fail(field(path, key), "must be a pair of numbers [x, y]");
    const std::optional<float> x = to_float(value[0]);
    const std::optional<float> y = to_float(value[1]);
    if (!x || !y) return fail(field(path, key), "is out of range");
    out = {*x, *y};
    return true;
}

// Called before an item's fields are looked up, so that a wrong type is reported as such and not
// as a missing field.
bool RigReader::object_at(const json& value, const std::string& path) {
    return value.is_object() || fail(path, "must be an object");
}

}  // namespace

// `error` is left untouched on success, so callers must judge by the returned optional and not by
// the text.
std::optional<Rig> read_rig_document(const nlohmann::json& root, std::string_view source,
                                     std::string& error) {
    RigReader reader(source);
    std::optional<Rig> rig = reader.read(root);
    if (!rig) error = reader.error();
    return rig;
}

}  // namespace platform
