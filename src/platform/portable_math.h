// Sine, cosine, powers and exponentials that give the same bits on every platform. The C
// libraries' versions differ in their last bits between the desktop and the browser, and a
// recorded battle must replay exactly on both; these use nothing but IEEE addition,
// multiplication, division and exact scaling, so every compiler and machine rounds them alike
// (the build forbids fused multiply-adds, see CMakeLists.txt). Accurate to a few units in the
// last place of a double, which is far finer than any float the game keeps.
#pragma once

#include <cmath>
#include <cstdint>

namespace platform::portable {

namespace detail {

// pi/2 split in three so that k * each part is exact for |k| < 2^20 (Cody and Waite).
inline constexpr double kHalfPi1 = 1.5707963267341256e+00;  // 33 leading bits
inline constexpr double kHalfPi2 = 6.0771005063039660e-11;  // the next 33
inline constexpr double kHalfPi3 = 2.0222662487959506e-21;  // the rest
inline constexpr double kTwoOverPi = 6.3661977236758138e-01;
inline constexpr double kLn2 = 6.9314718055994531e-01;

// Taylor series about 0, good to below 1e-17 for |r| <= pi/4.
inline double sin_near_zero(double r) {
    const double z = r * r;
    double p = -1.0 / 1307674368000.0;  // -1/15!
    p = p * z + 1.0 / 6227020800.0;     // 1/13!
    p = p * z - 1.0 / 39916800.0;       // -1/11!
    p = p * z + 1.0 / 362880.0;         // 1/9!
    p = p * z - 1.0 / 5040.0;           // -1/7!
    p = p * z + 1.0 / 120.0;            // 1/5!
    p = p * z - 1.0 / 6.0;              // -1/3!
    return r + r * z * p;
}

inline double cos_near_zero(double r) {
    const double z = r * r;
    double p = 1.0 / 20922789888000.0;  // 1/16!
    p = p * z - 1.0 / 87178291200.0;    // -1/14!
    p = p * z + 1.0 / 479001600.0;      // 1/12!
    p = p * z - 1.0 / 3628800.0;        // -1/10!
    p = p * z + 1.0 / 40320.0;          // 1/8!
    p = p * z - 1.0 / 720.0;            // -1/6!
    p = p * z + 1.0 / 24.0;             // 1/4!
    return 1.0 - 0.5 * z + z * z * p;
}

// x = k * pi/2 + r with |r| <= pi/4 (a little more for huge x, which only loses accuracy).
inline double reduce(double x, int64_t& quadrant) {
    const double k = std::nearbyint(x * kTwoOverPi);
    quadrant = static_cast<int64_t>(k);
    return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// e^r for |r| <= ln2 / 2, by its Taylor series to below 1e-17.
inline double exp_near_zero(double r) {
    // 1 + r/1 (1 + r/2 (1 + r/3 (...))): the terms up to r^13 / 13!.
    double p = 1;
    for (int n = 13; n >= 1; --n) p = 1 + p * r / n;
    return p;
}

}  // namespace detail

inline double sin(double x) {
    if (!std::isfinite(x)) return x - x;  // NaN
    int64_t q = 0;
    const double r = detail::reduce(x, q);
    switch (q & 3) {
        case 0:
            return detail::sin_near_zero(r);
        case 1:
            return detail::cos_near_zero(r);
        case 2:
            return -detail::sin_near_zero(r);
        default:
            return -detail::cos_near_zero(r);
    }
}

inline double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    int64_t q = 0;
    const double r = detail::reduce(x, q);
    switch (q & 3) {
        case 0:
            return detail::cos_near_zero(r);
        case 1:
            return -detail::sin_near_zero(r);
        case 2:
            return -detail::cos_near_zero(r);
        default:
            return detail::sin_near_zero(r);
    }
}

inline float sin(float x) {
    return static_cast<float>(sin(static_cast<double>(x)));
}
inline float cos(float x) {
    return static_cast<float>(cos(static_cast<double>(x)));
}

// 2^x.
inline double exp2(double x) {
    if (std::isnan(x)) return x;
    if (x > 1100) return HUGE_VAL;
    if (x < -1100) return 0;
    const double n = std::nearbyint(x);
    return std::ldexp(detail::exp_near_zero((x - n) * detail::kLn2), static_cast<int>(n));
}

// log2(x) for finite x > 0.
inline double log2(double x) {
    int e = 0;
    double m = std::frexp(x, &e);  // exact: x = m * 2^e, m in [0.5, 1)
    if (m < 0.70710678118654752) {
        m *= 2;
        --e;
    }
    // ln m = 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.172.
    const double s = (m - 1) / (m + 1), z = s * s;
    double p = 1.0 / 23;
    for (int k = 21; k >= 1; k -= 2) p = p * z + 1.0 / k;
    return e + 2 * s * p / detail::kLn2;
}

// base^exponent, as std::pow for the cases the game meets: any exponent of a positive base,
// whole exponents of a negative one, and the zero and one cases exactly.
inline double pow(double base, double exponent) {
    if (exponent == 0 || base == 1) return 1;
    if (std::isnan(base) || std::isnan(exponent)) return base + exponent;
    const bool whole = std::nearbyint(exponent) == exponent;
    if (base == 0) return exponent > 0 ? 0.0 : HUGE_VAL;
    if (base < 0) {
        if (!whole) return std::nan("");
        const double magnitude = pow(-base, exponent);
        return std::fmod(exponent, 2.0) != 0 ? -magnitude : magnitude;
    }
    if (base == 2) return exp2(exponent);
    if (whole && std::fabs(exponent) <= 64) {
        // Exact where the true power is representable: repeated squaring.
        double result = 1, b = base;
        for (auto n = static_cast<uint64_t>(std::fabs(exponent)); n; n >>= 1, b *= b)
            if (n & 1) result *= b;
        return exponent < 0 ? 1 / result : result;
    }
    if (!std::isfinite(exponent) || !std::isfinite(base)) return std::pow(base, exponent);
    return exp2(exponent * log2(base));
}

inline float pow(float base, float exponent) {
    return static_cast<float>(pow(static_cast<double>(base), static_cast<double>(exponent)));
}

}  // namespace platform::portable
