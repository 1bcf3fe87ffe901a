// Sampling keyframes and combining bone transforms down the bone tree.
#include "platform/anim/skeleton.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "platform/portable_math.h"

namespace platform {
namespace {

// Computes a rig's pose at one moment in passes that must keep their order: setup values with the
// bone timelines applied, then transforms combined from parent to child, then parts placed on
// their finished bones and adjusted by the part timelines. Each pass refills its output from the
// rig, so a Pose can be reused from frame to frame without old values leaking through. Keyframe
// lookups hold the first and last keys outside their range. The corners of a drawn part come from
// its size, its pivot and the transform found here.
template <typename T>
T mix(T a, T b, float t) {
    return a + (b - a) * t;
}

// Keys must be non-empty and in time order; the loader guarantees both.
template <typename T>
T value_at(const std::vector<Keyframe<T>>& keys, float time) {
    // Besides holding the end values, these two returns ensure that the search below lands
    // strictly inside the list, so both `next - 1` and `*next` exist.
    if (time <= keys.front().t) return keys.front().value;
    if (time >= keys.back().t) return keys.back().value;
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Keyframe<T>& key) { return t < key.t; });
    // The later key supplies the curve. With linear keys of 10 at t = 0 and 30 at t = 2, time 0.5
    // gives progress 0.25 and the value 15.
    const Keyframe<T>& from = *(next - 1);
    const Keyframe<T>& to = *next;  // to.t > time >= from.t, so the span is never empty
    return mix(from.value, to.value, ease(to.ease, (time - from.t) / (to.t - from.t)));
}

// Images swap at their keys: the last key at or before `time` holds.
std::string_view image_at(const std::vector<Keyframe<std::string>>& keys, float time) {
    // Before the first key the search gives begin(), and the first image is used already. The
    // result views a string inside the keys, so it is valid only while the animation is. The list
    // must not be empty.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const auto& key) { return t < key.t; });
    return next == keys.begin() ? keys.front().value : (next - 1)->value;
}

// Expects the setup values in `state` and changes them in place, so applying a timeline twice
// would add its motion twice. A setup rotation of 30 with a key of 15 gives 45; a scale of 2 with
// a key of 0.5 gives 1. The empty tests are needed because value_at reads the first key.
void apply_bone_timeline(const BoneTimeline& timeline, float time, BoneState& state) {
    if (!timeline.rotate.empty()) state.rotation += value_at(timeline.rotate, time);
    if (!timeline.translate.empty())
        state.position = state.position + value_at(timeline.translate, time);
    if (!timeline.scale.empty()) {
        const Vec2 factor = value_at(timeline.scale, time);
        state.scale = {state.scale.x * factor.x, state.scale.y * factor.y};
    }
}

// Replaces the part's alpha and image instead of combining with them; a channel without keys
// leaves the default in place.
void apply_part_timeline(const PartTimeline& timeline, float time, PosePart& part) {
    if (!timeline.alpha.empty()) {
        // Back and elastic keys overshoot; alpha beyond 0..1 means nothing to a renderer.
        part.alpha = std::clamp(value_at(timeline.alpha, time), 0.0f, 1.0f);
    }
    if (!timeline.image.empty()) part.image = image_at(timeline.image, time);
}

}  // namespace

// Scales first, then rotates, then moves. With 90 degrees and a scale of (2, 1), the point (1, 0)
// becomes (2, 0), turns to (0, 2) and is then shifted.
Affine2 Affine2::from_trs(Vec2 translation, float degrees, Vec2 scale) {
    const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const auto cos = static_cast<float>(portable::cos(radians));
    const auto sin = static_cast<float>(portable::sin(radians));
    return {cos * scale.x, sin * scale.x, -sin * scale.y,
            cos * scale.y, translation.x, translation.y};
}

// The right-hand transform acts first, so a parent goes on the left. If p doubles and moves by
// (10, 0) and q moves by (3, 0), the combined shift in x is 2 * 3 + 10 = 16.
Affine2 operator*(const Affine2& p, const Affine2& q) {
    return {p.a * q.a + p.c * q.b, p.b * q.a + p.d * q.b,          p.a * q.c + p.c * q.d,
            p.b * q.c + p.d * q.d, p.a * q.tx + p.c * q.ty + p.tx, p.b * q.tx + p.d * q.ty + p.ty};
}

Pose sample(const Rig& rig, const Animation* animation, float time) {
    Pose pose;
    sample(rig, animation, time, pose);
    return pose;
}

// The animation must belong to this rig, as its timelines carry plain indices into the rig's
// bones. A null animation gives the setup pose.
void sample(const Rig& rig, const Animation* animation, float time, Pose& out) {
    assert(rig.draw_order.size() == rig.parts.size() && "rigs come from the loader");
    const size_t bone_count = rig.bones.size();
    out.locals.resize(bone_count);
    for (size_t i = 0; i < bone_count; ++i) {
        const RigBone& bone = rig.bones[i];
        out.locals[i] = {bone.position, bone.rotation, bone.scale};
    }
    if (animation) {
        for (const BoneTimeline& timeline : animation->bones)
            apply_bone_timeline(timeline, time, out.locals[static_cast<size_t>(timeline.bone)]);
    }

    // Runs only after all the timelines, because a child's transform includes its parent's and
    // would miss any later change.
    out.bones.resize(bone_count);
    for (size_t i = 0; i < bone_count; ++i) {
        const BoneState& local = out.locals[i];
        const Affine2 own = Affine2::from_trs(local.position, local.rotation, local.scale);
        const int parent = rig.bones[i].parent;
        // Parents come first, so the parent's transform is already final.
        out.bones[i] = parent < 0 ? own : out.bones[static_cast<size_t>(parent)] * own;
    }

    out.parts.resize(rig.parts.size());
    // Slots follow the draw order, so a part's place in the pose is generally not its index in the
    // rig; the index is stored alongside for that reason.
    for (size_t slot = 0; slot < rig.draw_order.size(); ++slot) {
        const int index = rig.draw_order[slot];
        const RigPart& part = rig.parts[static_cast<size_t>(index)];
        const Affine2 placement = Affine2::from_trs(part.position, part.rotation, {1, 1});
        out.parts[slot] = {index, out.bones[static_cast<size_t>(part.bone)] * placement, 1.0f,
                           part.image};
    }
    if (animation) {
        for (const PartTimeline& timeline : animation->parts) {
            // Has to search by part index: with the draw order 1, 0, 2, part 0 sits in slot 1.
            const auto slot =
                std::find_if(out.parts.begin(), out.parts.end(),
                             [&](const PosePart& p) { return p.part == timeline.part; });
            if (slot != out.parts.end()) apply_part_timeline(timeline, time, *slot);
        }
    }
}

// The pivot is the origin of the part's space: a width of 4 with pivot.x at 0.25 puts the sides at
// -1 and 3. Corners run counter-clockwise from the bottom left, and a transform that mirrors one
// axis reverses that direction.
std::array<Vec2, 4> quad_corners(const RigPart& part, const Affine2& transform) {
    const float left = -part.pivot.x * part.width;
    const float right = (1 - part.pivot.x) * part.width;
    const float bottom = -part.pivot.y * part.height;
    const float top = (1 - part.pivot.y) * part.height;
    return {transform.apply({left, bottom}), transform.apply({right, bottom}),
            transform.apply({right, top}), transform.apply({left, top})};
}

}  // namespace platform
