// Skeletal rigs: a bone tree, image parts on the bones and keyframed animations, read from the
// artists' .rig.json files (one rig per file).
//
// Units are world units, +x right, +y up, angles in degrees counter-clockwise.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/easing.h"
#include "platform/data/result.h"
#include "platform/math.h"

namespace platform {

struct RigBone {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1 for a root, placed in rig space
    Vec2 position;    // in the parent's space
    float rotation = 0;
    Vec2 scale{1, 1};
};

struct RigPart {
    std::string name;
    int bone = 0;
    std::string image;  // path under assets/
    Vec2 position;      // where the pivot sits in the bone's space
    float rotation = 0;
    float width = 0;
    float height = 0;
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of the image, (0, 0) the bottom-left corner
    int order = 0;
    bool tint = true;  // whether the renderer's colour multiplies the image
};

// Each key's ease is the curve from the previous key to this one.
template <typename T>
struct Keyframe {
    float t = 0;
    T value{};
    Ease ease = Ease::Linear;
};

struct BoneTimeline {
    int bone = 0;
    std::vector<Keyframe<float>> rotate;    // degrees added to the setup rotation
    std::vector<Keyframe<Vec2>> translate;  // added to the setup position
    std::vector<Keyframe<Vec2>> scale;      // multiplies the setup scale
};

struct PartTimeline {
    int part = 0;
    std::vector<Keyframe<float>> alpha;        // 0..1
    std::vector<Keyframe<std::string>> image;  // stepped
};

struct AnimationEvent {
    float t = 0;
    std::string name;
};

struct Animation {
    std::string name;
    float duration = 0;  // seconds; a looping animation wraps here
    std::vector<BoneTimeline> bones;
    std::vector<PartTimeline> parts;
    std::vector<AnimationEvent> events;  // in time order
};

struct Rig {
    std::string name;
    std::vector<RigBone> bones;   // parents before children
    std::vector<RigPart> parts;   // in file order
    std::vector<int> draw_order;  // part indices by ascending order, ties in file order
    std::vector<Animation> animations;

    [[nodiscard]] const Animation* find_animation(std::string_view animation) const;
    [[nodiscard]] int find_bone(std::string_view bone) const;  // -1 when absent
    [[nodiscard]] int find_part(std::string_view part) const;  // -1 when absent
};

// Either a rig or a message naming the file and the field at fault.
using RigLoadResult = Result<Rig>;

RigLoadResult load_rig(const std::filesystem::path& file);
// `source` names the text in error messages (usually its file path).
RigLoadResult parse_rig(std::string_view json_text, std::string_view source);

}  // namespace platform
