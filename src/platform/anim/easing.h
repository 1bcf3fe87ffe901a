// Easing curves: the standard in, out and in-out curves that tweens and rig keys follow.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// Each family has its in, out and in-out form, in that order.
// clang-format off
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBounce, OutBounce, InOutBounce,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    Step,  // holds 0 until the end, then jumps to 1 (stepped rig keys)
};
// clang-format on

inline constexpr int kEaseCount = static_cast<int>(Ease::Step) + 1;

// Shape constants of the back and elastic families.
struct EaseConstants {
    static constexpr float kBackOvershoot = 1.70158f;
    static constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;
    static constexpr float kElasticPeriod = 0.3f;
    static constexpr float kElasticInOutPeriod = 0.45f;
};

// Maps progress t in 0..1 to the curve's value; t outside 0..1 is clamped, so ease(e, 0) == 0
// and ease(e, 1) == 1 exactly for every curve.
float ease(Ease curve, float t);

// Accepts "linear", "inBack", "easeInBack", "EASEOUTELASTIC", "step", ... (case-insensitive,
// the "ease" prefix optional).
std::optional<Ease> ease_from_name(std::string_view name);

// The curve's name as rig files write it: "linear", "inOutSine", "step".
std::string_view ease_name(Ease curve);

}  // namespace platform
