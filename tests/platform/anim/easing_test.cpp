// Easing curves: known values of the standard formulas, endpoints, shape and names.
#include "platform/anim/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace platform {
namespace {

// Checks the easing functions in several independent ways: exact end points, hand-worked samples,
// symmetry, direction, overshoot and name lookup. all_curves turns the numbers from 0 up to
// kEaseCount into curves, so a new curve joins the general tests by itself as long as the enum has
// no gaps. Some tests also rely on the order of the enum, so moving a curve can break them even
// when its formula is right.
std::vector<Ease> all_curves() {
    std::vector<Ease> curves;
    for (int i = 0; i < kEaseCount; ++i) curves.push_back(static_cast<Ease>(i));
    return curves;
}

// The ends are compared exactly because an animation has to land on its target value. Input
// outside 0 to 1 is held at the nearer end, so -0.5 gives 0 and 2 gives 1, and NaN gives 0.
TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (Ease curve : all_curves()) {
        SCOPED_TRACE(std::string(ease_name(curve)));
        EXPECT_EQ(ease(curve, 0.0f), 0.0f);
        EXPECT_EQ(ease(curve, 1.0f), 1.0f);
        EXPECT_EQ(ease(curve, -0.5f), 0.0f);
        EXPECT_EQ(ease(curve, 2.0f), 1.0f);
        EXPECT_EQ(ease(curve, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

// One row of the table below: a curve, an input and the value it should give.
struct Sample {
    Ease curve;
    float t;
    float expected;
};

// Values worked out by hand from the textbook formulas.
TEST(Easing, MatchesTheStandardFormulasAtSamplePoints) {
    // The two halves of an in-out curve use different formulas, so InOutQuad is sampled in both:
    // at 0.25 it is 2 * 0.25 * 0.25 = 0.125, and at 0.75 it is 1 - 2 * 0.25 * 0.25 = 0.875. The
    // bounce rows build on each other: OutBounce at 0.5 is 0.765625, so InBounce there is 1 -
    // 0.765625 = 0.234375, and InOutBounce at 0.25 is half of that.
    const Sample samples[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 0.1339746f},
        {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InOutCirc, 0.25f, 0.0669873f},
        {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, 0.0119694f},
        {Ease::Step, 0.5f, 0.0f},
        {Ease::Step, 0.999f, 0.0f},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(std::string(ease_name(s.curve)) + " at " + std::to_string(s.t));
        // The tolerance leaves room for the table's seven decimals and for float rounding.
        EXPECT_NEAR(ease(s.curve, s.t), s.expected, 2e-6f);
    }
}

// Each out curve is its in curve turned half a turn, and each in-out curve is symmetric
// about its midpoint; a sign slip in any formula breaks one of these.
TEST(Easing, OutCurvesMirrorInCurvesAndInOutCurvesArePointSymmetric) {
    // Relies on ten families stored in a row as in, out, in-out, starting at value 1. Family 0 is
    // 1, 2, 3 and family 9 is 28, 29, 30; curves outside those values are not tested here.
    for (int family = 0; family < 10; ++family) {
        const auto in = static_cast<Ease>(1 + 3 * family);
        const auto out = static_cast<Ease>(2 + 3 * family);
        const auto in_out = static_cast<Ease>(3 + 3 * family);
        SCOPED_TRACE(std::string(ease_name(in)));
        // Runs from 0.05 to 0.95, as the end points have their own test. At i = 5, for example,
        // the out curve at 0.25 must equal 1 minus the in curve at 0.75.
        for (int i = 1; i < 20; ++i) {
            const float t = static_cast<float>(i) / 20.0f;
            EXPECT_NEAR(ease(out, t), 1.0f - ease(in, 1.0f - t), 1e-5f);
            EXPECT_NEAR(ease(in_out, t), 1.0f - ease(in_out, 1.0f - t), 1e-5f);
        }
    }
}

TEST(Easing, PolynomialSineExpoAndCircCurvesNeverGoBack) {
    for (Ease curve : all_curves()) {
        // Skips everything from InBounce to InOutElastic by enum position, so the bounce, back and
        // elastic curves must stay next to each other.
        const bool wavy = curve >= Ease::InBounce && curve <= Ease::InOutElastic;
        if (wavy) continue;
        SCOPED_TRACE(std::string(ease_name(curve)));
        float previous = 0;
        for (int i = 1; i <= 1000; ++i) {
            const float value = ease(curve, static_cast<float>(i) / 1000.0f);
            // Equal neighbours are allowed because Step stays flat at 0 until the very end.
            EXPECT_GE(value, previous);
            previous = value;
        }
    }
}

// The lowest and highest value a curve reaches.
struct Range {
    float low = 0;
    float high = 0;
};

// Samples 1001 points, both ends included. As every curve passes through 0 and 1, the result
// always covers at least that span, and anything beyond it is overshoot. A peak between two
// samples is slightly underestimated, which the callers' tolerances allow for.
Range range_of(Ease curve) {
    Range r{1, 0};
    for (int i = 0; i <= 1000; ++i) {
        const float value = ease(curve, static_cast<float>(i) / 1000.0f);
        r.low = std::min(r.low, value);
        r.high = std::max(r.high, value);
    }
    return r;
}

TEST(Easing, BackAndElasticOvershootByTheirUsualAmounts) {
    // Overshoot 1.70158 gives the well-known 10 % swing of back curves.
    EXPECT_NEAR(range_of(Ease::OutBack).high, 1.1f, 0.005f);
    // The in curve mirrors the out curve, so a peak of 1.1 becomes a dip of 1 - 1.1 = -0.1.
    EXPECT_NEAR(range_of(Ease::InBack).low, -0.1f, 0.005f);
    const Range in_out_back = range_of(Ease::InOutBack);
    EXPECT_NEAR(in_out_back.low, -0.1f, 0.005f);
    EXPECT_NEAR(in_out_back.high, 1.1f, 0.005f);

    // Elastic swings are only bounded and not pinned to a value; the in-out curve has the looser
    // limits, a tenth beyond each end.
    EXPECT_GT(range_of(Ease::OutElastic).high, 1.3f);
    EXPECT_LT(range_of(Ease::OutElastic).high, 1.4f);
    EXPECT_LT(range_of(Ease::InElastic).low, -0.3f);
    const Range in_out_elastic = range_of(Ease::InOutElastic);
    EXPECT_LT(in_out_elastic.low, -0.1f);
    EXPECT_GT(in_out_elastic.high, 1.1f);

    // Bounce touches but never leaves 0..1.
    const Range bounce = range_of(Ease::OutBounce);
    EXPECT_GE(bounce.low, 0.0f);
    EXPECT_LE(bounce.high, 1.0f);
}

// The "ease" prefix and the letter case are both optional, so each spelling in the table must lead
// to the same curve as its plain form.
TEST(Easing, NamesAreReadWithOrWithoutPrefixInAnyCase) {
    struct Case {
        const char* name;
        Ease expected;
    };
    const Case cases[] = {
        {"easeInBack", Ease::InBack},   {"inBack", Ease::InBack},
        {"INBACK", Ease::InBack},       {"easeOutElastic", Ease::OutElastic},
        {"linear", Ease::Linear},       {"easeLinear", Ease::Linear},
        {"inOutSine", Ease::InOutSine}, {"easeinoutbounce", Ease::InOutBounce},
        {"step", Ease::Step},           {"outQuint", Ease::OutQuint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Ease> curve = ease_from_name(c.name);
        ASSERT_TRUE(curve.has_value());
        EXPECT_EQ(*curve, c.expected);
    }
    // These pin down how strict the lookup is: a prefix alone names no curve, it is removed only
    // once, extra letters and spaces are not forgiven, and the order of in and out matters.
    for (const char* bad : {"", "ease", "inBackk", "outInSine", "easeEaseInBack", "in back"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ease_from_name(bad).has_value());
    }
}

// Also catches two curves sharing one name, since at least one of them would then read back as the
// other.
TEST(Easing, EveryCurveNameReadsBackAsItsCurve) {
    for (Ease curve : all_curves()) {
        EXPECT_EQ(ease_from_name(ease_name(curve)), curve) << ease_name(curve);
    }
}

}  // namespace
}  // namespace platform
