// The standard easing formulas, computed in double and returned as float.
#include "platform/anim/easing.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

#include "platform/portable_math.h"

namespace platform {
namespace {

// Maps a progress value to an eased one, and curve names to curves and back. ease() settles
// everything at or beyond the two ends itself and passes only values strictly between 0 and 1 to
// eval(), which picks the formula. The helpers rely on that range: several miss 0 or 1 slightly at
// the ends, and the circular ones take square roots that need it. The name functions share one
// table, indexed by the enumerator's value.
constexpr double kPi = std::numbers::pi;

// Four parabolas that meet at height 1. Since n is d squared, n * t * t reaches 1 exactly at t = 1
// / d, and each later arc is shifted to its own lowest point and raised. For t = 0.5 the second
// arc applies: t becomes about -0.045 and the result is 0.765625.
double out_bounce(double t) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// Elastic oscillation with amplitude 1: the phase shift is a quarter period.
double elastic_wave(double u, double period) {
    const double shift = period / 4;
    // At u = 0 this is sin(-pi / 2) = -1, which the elastic curves count on to meet their end
    // values.
    return portable::sin((u - shift) * 2 * kPi / period);
}

double in_elastic(double t) {
    const double u = t - 1;
    return -portable::pow(2.0, 10 * u) * elastic_wave(u, EaseConstants::kElasticPeriod);
}

double out_elastic(double t) {
    return portable::pow(2.0, -10 * t) * elastic_wave(t, EaseConstants::kElasticPeriod) + 1;
}

// u runs from -1 to 1, and both halves give 0.5 at u = 0, so the curve has no jump in the middle.
double in_out_elastic(double t) {
    const double u = 2 * t - 1;
    const double wave = elastic_wave(u, EaseConstants::kElasticInOutPeriod);
    if (u < 0) return -0.5 * portable::pow(2.0, 10 * u) * wave;
    return 0.5 * portable::pow(2.0, -10 * u) * wave + 1;
}

double in_back(double t) {
    const double s = EaseConstants::kBackOvershoot;
    // With a positive s the result is negative until t passes s / (s + 1): the curve pulls back
    // before it moves forward.
    return t * t * ((s + 1) * t - s);
}

double out_back(double t) {
    const double s = EaseConstants::kBackOvershoot;
    const double u = t - 1;
    return u * u * ((s + 1) * u + s) + 1;
}

double in_out_back(double t) {
    const double s = EaseConstants::kBackInOutOvershoot;
    if (t < 0.5) {
        const double u = 2 * t;
        return 0.5 * u * u * ((s + 1) * u - s);
    }
    // u runs from -1 to 0 here; at -1 the s terms cancel and leave 0.5, where the first half ends.
    const double u = 2 * t - 2;
    return 0.5 * (u * u * ((s + 1) * u + s) + 2);
}

// The polynomial families share one shape: t^n, its mirror, and the two halves joined.
double in_pow(double t, int n) {
    return portable::pow(t, n);
}
double out_pow(double t, int n) {
    return 1 - portable::pow(1 - t, n);
}
double in_out_pow(double t, int n) {
    if (t < 0.5) return portable::pow(2 * t, n) / 2;
    // For t = 0.75 and n = 2 this is 1 - 0.25 / 2 = 0.875.
    return 1 - portable::pow(2 - 2 * t, n) / 2;
}

double in_expo(double t) {
    // Tends to 2^-10, about 0.001, as t nears 0; the exact 0 comes from ease().
    return portable::pow(2.0, 10 * t - 10);
}
double out_expo(double t) {
    return 1 - portable::pow(2.0, -10 * t);
}
double in_out_expo(double t) {
    if (t < 0.5) return portable::pow(2.0, 20 * t - 10) / 2;
    return (2 - portable::pow(2.0, -20 * t + 10)) / 2;
}

double in_circ(double t) {
    return 1 - std::sqrt(1 - t * t);
}
double out_circ(double t) {
    return std::sqrt(1 - (t - 1) * (t - 1));
}
double in_out_circ(double t) {
    if (t < 0.5) return (1 - std::sqrt(1 - 4 * t * t)) / 2;
    const double u = 2 - 2 * t;
    return (std::sqrt(1 - u * u) + 1) / 2;
}

// clang-format off
double eval(Ease curve, double t) {
    switch (curve) {
        case Ease::Linear: return t;
        case Ease::InQuad: return in_pow(t, 2);
        case Ease::OutQuad: return out_pow(t, 2);
        case Ease::InOutQuad: return in_out_pow(t, 2);
        case Ease::InCubic: return in_pow(t, 3);
        case Ease::OutCubic: return out_pow(t, 3);
        case Ease::InOutCubic: return in_out_pow(t, 3);
        case Ease::InQuart: return in_pow(t, 4);
        case Ease::OutQuart: return out_pow(t, 4);
        case Ease::InOutQuart: return in_out_pow(t, 4);
        case Ease::InQuint: return in_pow(t, 5);
        case Ease::OutQuint: return out_pow(t, 5);
        case Ease::InOutQuint: return in_out_pow(t, 5);
        case Ease::InSine: return 1 - portable::cos(t * kPi / 2);
        case Ease::OutSine: return portable::sin(t * kPi / 2);
        case Ease::InOutSine: return (1 - portable::cos(t * kPi)) / 2;
        case Ease::InExpo: return in_expo(t);
        case Ease::OutExpo: return out_expo(t);
        case Ease::InOutExpo: return in_out_expo(t);
        case Ease::InCirc: return in_circ(t);
        case Ease::OutCirc: return out_circ(t);
        case Ease::InOutCirc: return in_out_circ(t);
        case Ease::InBounce: return 1 - out_bounce(1 - t);
        case Ease::OutBounce: return out_bounce(t);
        case Ease::InOutBounce:
            // Each half runs the whole bounce at double speed and half height, joined at 0.5.
            return t < 0.5 ? (1 - out_bounce(1 - 2 * t)) / 2 : (1 + out_bounce(2 * t - 1)) / 2;
        case Ease::InBack: return in_back(t);
        case Ease::OutBack: return out_back(t);
        case Ease::InOutBack: return in_out_back(t);
        case Ease::InElastic: return in_elastic(t);
        case Ease::OutElastic: return out_elastic(t);
        case Ease::InOutElastic: return in_out_elastic(t);
        case Ease::Step: return 0;  // t < 1 here; the end is handled by the caller
    }
    // Reached only by a value outside the enumerators, which then acts as linear.
    return t;
}

// The order must follow the enumerators of Ease, because both name functions convert between index
// and enumerator by a plain cast. A missing name would still compile and leave an empty entry at
// the end.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "linear",
    "inQuad", "outQuad", "inOutQuad",
    "inCubic", "outCubic", "inOutCubic",
    "inQuart", "outQuart", "inOutQuart",
    "inQuint", "outQuint", "inOutQuint",
    "inSine", "outSine", "inOutSine",
    "inExpo", "outExpo", "inOutExpo",
    "inCirc", "outCirc", "inOutCirc",
    "inBounce", "outBounce", "inOutBounce",
    "inBack", "outBack", "inOutBack",
    "inElastic", "outElastic", "inOutElastic",
    "step",
};
// clang-format on

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, which a plain char may
        // hold.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) return false;
    }
    return true;
}

}  // namespace

float ease(Ease curve, float t) {
    // Written so that NaN falls into the first branch.
    if (!(t > 0.0f)) return 0.0f;
    // Step gets its jump to 1 here, as eval() gives 0 for it throughout.
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(eval(curve, static_cast<double>(t)));
}

std::optional<Ease> ease_from_name(std::string_view name) {
    constexpr std::string_view kPrefix = "ease";
    // The prefix is optional and matched in any case: "easeInQuad" becomes "InQuad" and matches
    // "inQuad". A bare "ease" is left whole and finds no curve.
    if (name.size() > kPrefix.size() &&
        equal_ignoring_case(name.substr(0, kPrefix.size()), kPrefix))
        name.remove_prefix(kPrefix.size());
    for (int i = 0; i < kEaseCount; ++i) {
        if (equal_ignoring_case(name, kNames[static_cast<size_t>(i)])) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

std::string_view ease_name(Ease curve) {
    // A negative value turns into a huge index, so the one bound check below covers both
    // directions.
    const auto index = static_cast<size_t>(curve);
    return index < kNames.size() ? kNames[index] : std::string_view("linear");
}

}  // namespace platform
