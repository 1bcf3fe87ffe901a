// Posing the two-bone arm rig: setup pose, keys, eased in-betweens and stepped images.
#include "platform/anim/skeleton.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Checks the poses that sample computes from the arm rig: local bone values, the resulting bone
// and part transforms, alpha and image. The fixture loads the rig, and its fist helper finds the
// part most tests look at. Tests sample at chosen times on, between and before keys, and compare
// with positions worked out by hand. The last one checks that a pose object used again carries
// nothing over from earlier samples.
constexpr float kTolerance = 1e-5f;

// Failures are reported at the lines in here, not at the call, so what has to tell which point was
// wrong.
void expect_near(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
}

class ArmPose : public ::testing::Test {
  protected:
    void SetUp() override {
        RigLoadResult loaded =
            load_rig(std::string(GAME_SOURCE_ROOT) + "/tests/platform/anim/data/arm.rig.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        rig = std::move(loaded.value);
    }
    // Searches by part index because pose.parts is in draw order, not in the rig's order. The
    // result refers into the given pose and is valid only as long as that pose. ADD_FAILURE does
    // not leave the function, so a part must still be returned after it.
    const PosePart& fist(const Pose& pose) const {
        for (const PosePart& p : pose.parts) {
            if (p.part == rig.find_part("fist")) return p;
        }
        ADD_FAILURE() << "no fist in the pose";
        return pose.parts.front();
    }

    Rig rig;
};

TEST_F(ArmPose, SetupPoseCombinesTranslationRotationAndStretchDownTheChain) {
    const Pose pose = sample(rig, nullptr, 0);
    ASSERT_EQ(pose.parts.size(), 3u);
    EXPECT_EQ(pose.parts[0].part, rig.find_part("fist"));  // lowest order first
    EXPECT_EQ(pose.parts[1].part, rig.find_part("sleeve"));
    EXPECT_EQ(pose.parts[2].part, rig.find_part("shadow"));

    // The arm stretches x by 2 and the hand turns 90 degrees, so the fist's own y axis lies
    // along the stretched x: its 0.2-high image covers 0.4 across.
    expect_near(pose.bones[2].origin(), {2, 1}, "hand");
    const PosePart& f = fist(pose);
    expect_near(f.transform.origin(), {2, 1.5f}, "fist pivot");
    const auto corners = quad_corners(rig.parts[static_cast<size_t>(f.part)], f.transform);
    expect_near(corners[0], {2.2f, 1.3f}, "bottom-left");
    expect_near(corners[1], {2.2f, 1.7f}, "bottom-right");
    expect_near(corners[2], {1.8f, 1.7f}, "top-right");
    expect_near(corners[3], {1.8f, 1.3f}, "top-left");
    EXPECT_EQ(f.alpha, 1.0f);
    EXPECT_EQ(f.image, "units/test/fist_open.svg");
    expect_near(pose.parts[1].transform.origin(), {1, 1}, "sleeve");
}

TEST_F(ArmPose, AtTheLastKeysEveryTimelineHoldsItsFinalValue) {
    const Pose pose = sample(rig, rig.find_animation("wave"), 1.0f);
    // Arm turned 90 degrees; hand pushed up by 1 in the arm's space.
    expect_near(pose.bones[2].origin(), {-1, 3}, "hand");
    const PosePart& f = fist(pose);
    expect_near(f.transform.origin(), {-1.5f, 3}, "fist pivot");
    // Arm and hand each turn by 90 degrees, so both image axes end up reversed. The image's y axis
    // lies along the arm's stretched x, which makes d -2, while a stays at -1.
    EXPECT_NEAR(f.transform.a, -1, kTolerance);
    EXPECT_NEAR(f.transform.d, -2, kTolerance);
    EXPECT_NEAR(f.alpha, 0, kTolerance);
    EXPECT_EQ(f.image, "units/test/fist_closed.svg");
}

TEST_F(ArmPose, BetweenKeysValuesFollowTheKeysEase) {
    const Animation* wave = rig.find_animation("wave");
    const Pose pose = sample(rig, wave, 0.5f);
    // In-quad at half time gives a quarter of the turn: 22.5 degrees.
    EXPECT_NEAR(pose.locals[1].rotation, 22.5f, kTolerance);
    // The hand is at (1, 1) in the arm's space. Stretched to (2, 1), turned by 22.5 degrees and
    // raised by 1, it lands at (1.848 - 0.383, 0.765 + 0.924 + 1).
    expect_near(pose.bones[2].origin(), {1.4650756f, 2.6892464f}, "hand");
    expect_near(fist(pose).transform.origin(), {1.2737339f, 3.1511862f}, "fist pivot");
    EXPECT_NEAR(fist(pose).alpha, 0.5f, kTolerance);

    const Pose quarter = sample(rig, wave, 0.25f);
    expect_near(quarter.locals[2].position, {1, 0.5f}, "linear translate");
}

TEST_F(ArmPose, ImagesSwapExactlyAtTheirKey) {
    const Animation* wave = rig.find_animation("wave");
    // The temporary pose lives until the comparison is done, so the reference returned by fist is
    // still valid here.
    EXPECT_EQ(fist(sample(rig, wave, 0.49f)).image, "units/test/fist_open.svg");
    EXPECT_EQ(fist(sample(rig, wave, 0.5f)).image, "units/test/fist_closed.svg");
}

TEST_F(ArmPose, FirstKeyHoldsBeforeItAndStepKeysJumpAtTheirTime) {
    const Animation* grow = rig.find_animation("grow");
    struct Case {
        float time;
        float rotation;
        Vec2 scale;  // setup (2, 1) times the keyed factor
    };
    // The scale (3, 3) is the setup (2, 1) times a keyed (1.5, 3). At 0.599 it is still (2, 1), so
    // nothing is blended on the way to the key at 0.6.
    const Case cases[] = {
        {0.0f, 30, {2, 1}}, {0.5f, 30, {2, 1}}, {0.599f, 30, {2, 1}},
        {0.6f, 30, {3, 3}}, {0.8f, 30, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const Pose pose = sample(rig, grow, c.time);
        EXPECT_NEAR(pose.locals[1].rotation, c.rotation, kTolerance);
        expect_near(pose.locals[1].scale, c.scale, "arm scale");
    }
}

TEST_F(ArmPose, ReusedPoseGivesTheSameResultAsAFreshOne) {
    Pose reused;
    sample(rig, rig.find_animation("wave"), 0.5f, reused);
    // Leaves the arm scaled to (3, 3) in the reused pose, and the sample before it left the fist
    // closed. At 0.3 s of wave the fist is open again, so a value left behind would show.
    sample(rig, rig.find_animation("grow"), 0.7f, reused);
    sample(rig, rig.find_animation("wave"), 0.3f, reused);
    const Pose fresh = sample(rig, rig.find_animation("wave"), 0.3f);
    ASSERT_EQ(reused.parts.size(), fresh.parts.size());
    for (size_t i = 0; i < fresh.parts.size(); ++i) {
        expect_near(reused.parts[i].transform.origin(), fresh.parts[i].transform.origin(), "part");
        EXPECT_EQ(reused.parts[i].alpha, fresh.parts[i].alpha);
        EXPECT_EQ(reused.parts[i].image, fresh.parts[i].image);
    }
}

}  // namespace
}  // namespace platform
