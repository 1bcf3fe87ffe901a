// Posing a rig: every bone's and part's transform in rig space at one time of an animation.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/anim/rig.h"
#include "platform/math.h"

namespace platform {

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scales, then rotates (degrees, counter-clockwise), then translates.
    static Affine2 from_trs(Vec2 translation, float degrees, Vec2 scale);
    [[nodiscard]] Vec2 apply(Vec2 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    [[nodiscard]] Vec2 origin() const { return {tx, ty}; }
    // parent * child: the child's map first, then the parent's.
    friend Affine2 operator*(const Affine2& parent, const Affine2& child);
};

// A bone's local values after the animation has been applied on top of the setup.
struct BoneState {
    Vec2 position;
    float rotation = 0;
    Vec2 scale{1, 1};
};

struct PosePart {
    int part = 0;       // index into Rig::parts
    Affine2 transform;  // the part's own space (origin at its pivot) to rig space
    float alpha = 1;
    std::string_view image;  // points into the Rig
};

struct Pose {
    std::vector<BoneState> locals;  // per bone, in rig order
    std::vector<Affine2> bones;     // per bone: bone space to rig space
    std::vector<PosePart> parts;    // in draw order
};

// Samples `animation` at `time` seconds (already wrapped or clamped by the caller); a null
// animation gives the setup pose. The Pose refers to the Rig's strings, so the Rig must outlive it.
Pose sample(const Rig& rig, const Animation* animation, float time);
// The same, reusing `out`'s storage (no allocation once it has the rig's size).
void sample(const Rig& rig, const Animation* animation, float time, Pose& out);

// The image's corners in rig space: bottom-left, bottom-right, top-right, top-left.
std::array<Vec2, 4> quad_corners(const RigPart& part, const Affine2& transform);

}  // namespace platform
