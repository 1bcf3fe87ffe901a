// The battle's own sine, cosine and powers: close to the C library's everywhere the game calls
// them, exact where exactness is expected, and the same bits from every build.
#include "platform/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace platform {
namespace {

namespace pm = portable;

// A fixed stream of inputs, the same on every platform (no standard distribution).
class Inputs {
  public:
    double unit() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }

  private:
    uint64_t state_ = 88172645463325252ull;
};

TEST(PortableMath, StaysCloseToTheCLibrary) {
    Inputs in;
    for (int i = 0; i < 20000; ++i) {
        const double angle = in.unit() * 2000 - 1000;  // degrees and radians the game meets
        EXPECT_NEAR(pm::sin(angle), std::sin(angle), 4e-16) << angle;
        EXPECT_NEAR(pm::cos(angle), std::cos(angle), 4e-16) << angle;
        const double t = in.unit(), e = in.unit() * 40 - 20;
        EXPECT_NEAR(pm::exp2(e), std::exp2(e), std::exp2(e) * 1e-15) << e;
        // Easing powers of a fraction of the way, whole and not.
        for (const double n : {2.0, 3.0, 2.5, 0.5}) {
            const double want = std::pow(t, n);
            EXPECT_NEAR(pm::pow(t, n), want, want * 1e-14 + 1e-300) << t << "^" << n;
        }
        const float f = static_cast<float>(angle);
        EXPECT_NEAR(pm::sin(f), std::sin(f), 1.2e-7f) << f;
    }
}

TEST(PortableMath, ExactWhereTheGameExpectsExactness) {
    const struct {
        double got, want;
        const char* what;
    } cases[] = {
        {pm::sin(0.0), 0.0, "sin 0"},
        {pm::cos(0.0), 1.0, "cos 0"},
        {pm::pow(2.0, 10.0), 1024.0, "2^10"},
        {pm::pow(2.0, -3.0), 0.125, "2^-3"},
        {pm::pow(0.5, 3.0), 0.125, "a whole power"},
        {pm::pow(-2.0, 3.0), -8.0, "an odd power of a negative"},
        {pm::pow(-2.0, 2.0), 4.0, "an even power of a negative"},
        {pm::pow(0.0, 2.0), 0.0, "a power of 0"},
        {pm::pow(0.37, 0.0), 1.0, "x^0"},
        {pm::pow(1.0, 123.456), 1.0, "1^x"},
        {pm::exp2(-2000.0), 0.0, "2^x far below"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_TRUE(std::isnan(pm::pow(-2.0, 0.5)));
    EXPECT_TRUE(std::isnan(pm::sin(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(pm::cos(std::nan(""))));
    EXPECT_EQ(pm::exp2(2000.0), std::numeric_limits<double>::infinity());
}

// The results' bits summed up over a fixed set of inputs. GCC's build and clang's both check
// the one value, and the browser's build computes it too (tools/web/test.sh proves its records
// on the desktop). A change to the functions changes battles: raise daily::kRulesVersion.
TEST(PortableMath, GivesTheSameBitsInEveryBuild) {
    Inputs in;
    uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 0x100000001b3ull;
    };
    for (int i = 0; i < 10000; ++i) {
        const double x = in.unit() * 20 - 10, t = in.unit();
        mix(pm::sin(x));
        mix(pm::cos(x));
        mix(pm::pow(2.0, x));
        mix(pm::pow(t, 2.5));
        mix(static_cast<double>(pm::sin(static_cast<float>(x))));
    }
    EXPECT_EQ(h, 0x91b8122a78285764ull) << std::hex << h;
}

}  // namespace
}  // namespace platform
