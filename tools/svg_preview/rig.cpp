// Rig reading, easing and posing for the preview tool.
#include "rig.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>

namespace preview {
namespace {

using nlohmann::json;

float bounce_out(float u) {
    const float n = 7.5625f, d = 2.75f;
    if (u < 1 / d) return n * u * u;
    if (u < 2 / d) { u -= 1.5f / d; return n * u * u + 0.75f; }
    if (u < 2.5 / d) { u -= 2.25f / d; return n * u * u + 0.9375f; }
    u -= 2.625f / d;
    return n * u * u + 0.984375f;
}

// The "in" form of each curve family; out and inOut are derived from it.
float ease_in(const std::string& family, float u) {
    constexpr float pi = std::numbers::pi_v<float>;
    if (family == "Quad") return u * u;
    if (family == "Cubic") return u * u * u;
    if (family == "Quart") return u * u * u * u;
    if (family == "Quint") return u * u * u * u * u;
    if (family == "Sine") return 1 - std::cos(u * pi / 2);
    if (family == "Expo") return u <= 0 ? 0 : std::pow(2.0f, 10 * u - 10);
    if (family == "Circ") return 1 - std::sqrt(std::max(0.0f, 1 - u * u));
    if (family == "Back") { const float s = 1.70158f; return (s + 1) * u * u * u - s * u * u; }
    if (family == "Elastic") {
        if (u <= 0 || u >= 1) return u;
        return -std::pow(2.0f, 10 * u - 10) * std::sin((u * 10 - 10.75f) * (2 * pi / 3));
    }
    if (family == "Bounce") return 1 - bounce_out(1 - u);
    return u;
}

const std::set<std::string> kFamilies = {"Quad", "Cubic", "Quart", "Quint", "Sine", "Expo",
                                         "Circ", "Back", "Elastic", "Bounce"};

bool split_ease(const std::string& name, std::string& mode, std::string& family) {
    for (const char* m : {"inOut", "in", "out"}) {
        const std::string ms = m;
        if (name.rfind(ms, 0) == 0 && kFamilies.count(name.substr(ms.size()))) {
            mode = ms;
            family = name.substr(ms.size());
            return true;
        }
    }
    return false;
}

std::vector<Key> read_keys(const json& arr, const std::string& kind, const std::string& where,
                           std::vector<std::string>& errors) {
    std::vector<Key> keys;
    if (!arr.is_array()) {
        errors.push_back(where + ": " + kind + " is not a list of keys");
        return keys;
    }
    float last = -1;
    for (const auto& k : arr) {
        Key key;
        key.t = k.value("t", 0.0f);
        key.ease = k.value("ease", std::string("linear"));
        if (!is_known_ease(key.ease)) errors.push_back(where + ": unknown ease \"" + key.ease + "\"");
        if (key.t < last) errors.push_back(where + ": keys of " + kind + " are not in time order");
        last = key.t;
        if (kind == "image") {
            key.image = k.value("v", std::string());
        } else if (kind == "translate" || kind == "scale") {
            const float fallback = kind == "scale" ? 1.0f : 0.0f;
            key.x = k.value("x", fallback);
            key.y = k.value("y", fallback);
        } else {
            key.v = k.value("v", 0.0f);
        }
        keys.push_back(key);
    }
    return keys;
}

// Interpolates a track at time t: before the first key its value holds, after the last key too.
template <typename Get>
float sample(const std::vector<Key>& keys, float t, float fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().t) return get(keys.front());
    if (t >= keys.back().t) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].t) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            const float span = b.t - a.t;
            const float u = span > 0 ? (t - a.t) / span : 1.0f;
            const float e = ease(b.ease, u);
            return get(a) + (get(b) - get(a)) * e;
        }
    }
    return get(keys.back());
}

std::string sample_image(const std::vector<Key>& keys, float t, const std::string& fallback) {
    std::string current = fallback;
    for (const Key& k : keys) {
        if (k.t <= t || &k == &keys.front()) current = k.image;
    }
    return current;
}

}  // namespace

bool is_known_ease(const std::string& name) {
    std::string mode, family;
    return name == "linear" || name == "step" || split_ease(name, mode, family);
}

float ease(const std::string& name, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    if (name == "step") return u >= 1 ? 1.0f : 0.0f;
    std::string mode, family;
    if (!split_ease(name, mode, family)) return u;
    if (mode == "in") return ease_in(family, u);
    if (mode == "out") return 1 - ease_in(family, 1 - u);
    return u < 0.5f ? ease_in(family, 2 * u) / 2 : 1 - ease_in(family, 2 - 2 * u) / 2;
}

std::optional<Rig> load_rig(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path);
    if (!in) {
        errors.push_back("cannot open " + path);
        return std::nullopt;
    }
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        errors.push_back(path + ": not valid JSON");
        return std::nullopt;
    }
    Rig rig;
    rig.name = doc.value("name", std::string());
    std::map<std::string, int> bone_index;
    const json bones = doc.value("bones", json::array());
    for (const auto& b : bones) {
        Bone bone;
        bone.name = b.value("name", std::string());
        if (b.contains("parent") && b["parent"].is_string()) {
            auto it = bone_index.find(b["parent"].get<std::string>());
            if (it == bone_index.end()) {
                errors.push_back(path + ": bone \"" + bone.name + "\" names a parent not listed before it");
            } else {
                bone.parent = it->second;
            }
        }
        bone.x = b.value("x", 0.0f);
        bone.y = b.value("y", 0.0f);
        bone.rotation = b.value("rotation", 0.0f);
        if (b.contains("scale")) {
            bone.sx = b["scale"][0].get<float>();
            bone.sy = b["scale"][1].get<float>();
        }
        if (bone_index.count(bone.name)) errors.push_back(path + ": bone \"" + bone.name + "\" listed twice");
        bone_index[bone.name] = static_cast<int>(rig.bones.size());
        rig.bones.push_back(bone);
    }
    const json parts = doc.value("parts", json::array());
    for (const auto& p : parts) {
        Part part;
        part.name = p.value("name", std::string());
        const std::string bone = p.value("bone", std::string());
        auto it = bone_index.find(bone);
        if (it == bone_index.end()) {
            errors.push_back(path + ": part \"" + part.name + "\" is on unknown bone \"" + bone + "\"");
            continue;
        }
        part.bone = it->second;
        part.image = p.value("image", std::string());
        part.x = p.value("x", 0.0f);
        part.y = p.value("y", 0.0f);
        part.rotation = p.value("rotation", 0.0f);
        part.width = p.value("width", 1.0f);
        part.height = p.value("height", 1.0f);
        if (p.contains("pivot")) {
            part.pivot_x = p["pivot"][0].get<float>();
            part.pivot_y = p["pivot"][1].get<float>();
        }
        part.order = p.value("order", 0);
        part.tint = p.value("tint", true);
        rig.parts.push_back(part);
    }
    std::stable_sort(rig.parts.begin(), rig.parts.end(),
                     [](const Part& a, const Part& b) { return a.order < b.order; });
    const json animations = doc.value("animations", json::object());
    for (const auto& [name, a] : animations.items()) {
        Animation anim;
        anim.duration = a.value("duration", 0.0f);
        if (anim.duration <= 0) errors.push_back(path + ": animation \"" + name + "\" has no duration");
        const json abones = a.value("bones", json::object());
        for (const auto& [bname, tracks] : abones.items()) {
            if (!bone_index.count(bname)) errors.push_back(path + ": animation \"" + name + "\" moves unknown bone \"" + bname + "\"");
            BoneTracks bt;
            const std::string where = path + " " + name + "/" + bname;
            if (tracks.contains("rotate")) bt.rotate = read_keys(tracks["rotate"], "rotate", where, errors);
            if (tracks.contains("translate")) bt.translate = read_keys(tracks["translate"], "translate", where, errors);
            if (tracks.contains("scale")) bt.scale = read_keys(tracks["scale"], "scale", where, errors);
            anim.bones[bname] = bt;
        }
        const json aparts = a.value("parts", json::object());
        for (const auto& [pname, tracks] : aparts.items()) {
            PartTracks pt;
            const std::string where = path + " " + name + "/" + pname;
            if (tracks.contains("alpha")) pt.alpha = read_keys(tracks["alpha"], "alpha", where, errors);
            if (tracks.contains("image")) pt.image = read_keys(tracks["image"], "image", where, errors);
            anim.parts[pname] = pt;
        }
        const json events = a.value("events", json::array());
        for (const auto& e : events) {
            anim.events.emplace_back(e.value("t", 0.0f), e.value("name", std::string()));
        }
        rig.animations[name] = anim;
    }
    return rig;
}

bool draw_rig(Canvas& canvas, const std::string& assets_dir, const Rig& rig, const std::string& animation,
              float t, const Affine& world_to_canvas, float ppu, SDL_Color tint, std::string& error) {
    const Animation* anim = nullptr;
    if (!animation.empty()) {
        auto it = rig.animations.find(animation);
        if (it == rig.animations.end()) {
            error = "rig " + rig.name + " has no animation \"" + animation + "\"";
            return false;
        }
        anim = &it->second;
    }
    std::vector<Affine> world(rig.bones.size());
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const Bone& b = rig.bones[i];
        float rot = b.rotation, x = b.x, y = b.y, sx = b.sx, sy = b.sy;
        if (anim) {
            if (auto it = anim->bones.find(b.name); it != anim->bones.end()) {
                const BoneTracks& bt = it->second;
                rot += sample(bt.rotate, t, 0.0f, [](const Key& k) { return k.v; });
                x += sample(bt.translate, t, 0.0f, [](const Key& k) { return k.x; });
                y += sample(bt.translate, t, 0.0f, [](const Key& k) { return k.y; });
                sx *= sample(bt.scale, t, 1.0f, [](const Key& k) { return k.x; });
                sy *= sample(bt.scale, t, 1.0f, [](const Key& k) { return k.y; });
            }
        }
        const Affine local = Affine::translate(x, y) * Affine::rotate_deg(rot) * Affine::scale(sx, sy);
        world[i] = b.parent >= 0 ? world[static_cast<size_t>(b.parent)] * local : local;
    }
    bool ok = true;
    for (const Part& p : rig.parts) {
        float alpha = 1.0f;
        std::string image = p.image;
        if (anim) {
            if (auto it = anim->parts.find(p.name); it != anim->parts.end()) {
                alpha = sample(it->second.alpha, t, 1.0f, [](const Key& k) { return k.v; });
                image = sample_image(it->second.image, t, p.image);
            }
        }
        if (alpha <= 0.001f || image.empty()) continue;
        const Affine unit = world_to_canvas * world[static_cast<size_t>(p.bone)] * Affine::translate(p.x, p.y) *
                            Affine::rotate_deg(p.rotation) * Affine::scale(p.width, p.height) *
                            Affine::translate(-p.pivot_x, -p.pivot_y);
        SDL_Color c = p.tint ? tint : SDL_Color{255, 255, 255, 255};
        c.a = static_cast<Uint8>(std::clamp(alpha, 0.0f, 1.0f) * c.a);
        std::string part_error;
        if (!canvas.draw_image(assets_dir + "/" + image, unit, static_cast<int>(p.width * ppu + 0.5f),
                               static_cast<int>(p.height * ppu + 0.5f), c, part_error)) {
            error += part_error + "\n";
            ok = false;
        }
    }
    return ok;
}

}  // namespace preview
