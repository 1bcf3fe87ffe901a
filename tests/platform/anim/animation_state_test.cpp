// Animation state: looping and one-shot entries, replacing, unknown names, time scale.
#include "platform/anim/animation_state.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Checks how AnimationState turns elapsed time into playback time. The fixture loads the arm rig
// before each test; a test then builds its states on it, starts entries with set_animation and
// advances them by sixtieths of a second. Entries are read back through current: track_time keeps
// growing, while animation_time wraps or stops at the duration. Times summed over frames are
// compared within a tolerance, clamped or untouched ones exactly.
constexpr float kFrame = 1.0f / 60.0f;

class AnimationStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RigLoadResult loaded =
            load_rig(std::string(GAME_SOURCE_ROOT) + "/tests/platform/anim/data/arm.rig.json");
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on an empty
        // rig.
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        rig = std::move(loaded.value);
    }
    static void frames(AnimationState& state, int count) {
        for (int i = 0; i < count; ++i) state.update(kFrame);
    }

    Rig rig;
};

TEST_F(AnimationStateTest, LoopingEntryWrapsAtTheDuration) {
    AnimationState state(rig);
    const TrackEntry* entry = state.set_animation(0, "grow", true);  // 0.8 s
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animation_name(), "grow");
    EXPECT_TRUE(entry->loop());
    EXPECT_EQ(state.current(0), entry);

    frames(state, 30);
    EXPECT_NEAR(entry->animation_time(), 0.5f, 1e-4f);
    EXPECT_FALSE(entry->is_complete());
    frames(state, 42);  // 1.2 s
    EXPECT_NEAR(entry->track_time(), 1.2f, 1e-4f);
    // 72 frames are 1.2 s: one full pass of 0.8 s plus 0.4 s of the next.
    EXPECT_NEAR(entry->animation_time(), 0.4f, 1e-4f);
    // For a looping entry, complete means that a first pass has finished, not that playback has
    // stopped.
    EXPECT_TRUE(entry->is_complete());
}

TEST_F(AnimationStateTest, OneShotEntryStopsAtTheEnd) {
    AnimationState state(rig);
    const TrackEntry* entry = state.set_animation(0, "grow", false);
    // 47 frames are about 0.783 s, the last whole frame before the 0.8 s end. A 48th would land on
    // the boundary itself, where rounding decides the result.
    frames(state, 47);
    EXPECT_NEAR(entry->animation_time(), 47 * kFrame, 1e-4f);
    EXPECT_FALSE(entry->is_complete());
    frames(state, 73);  // 2 s in all
    EXPECT_NEAR(entry->track_time(), 2.0f, 1e-4f);
    EXPECT_EQ(entry->animation_time(), 0.8f);
    EXPECT_TRUE(entry->is_complete());
}

TEST_F(AnimationStateTest, SettingAnAnimationRestartsItEvenWhenItIsTheSame) {
    AnimationState state(rig);
    state.set_animation(0, "wave", true);
    frames(state, 20);
    const TrackEntry* again = state.set_animation(0, "wave", false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->track_time(), 0.0f);
    EXPECT_FALSE(again->loop());
    state.set_animation(0, "grow", true);
    EXPECT_EQ(state.current(0)->animation_name(), "grow");
    EXPECT_EQ(state.current(0)->track_time(), 0.0f);
}

TEST_F(AnimationStateTest, UnknownNameKeepsThePlayingEntry) {
    AnimationState state(rig);
    EXPECT_EQ(state.set_animation(0, "dance", true), nullptr);
    EXPECT_EQ(state.current(0), nullptr);

    state.set_animation(0, "wave", true);
    frames(state, 12);
    EXPECT_EQ(state.set_animation(0, "dance", false), nullptr);
    ASSERT_NE(state.current(0), nullptr);
    EXPECT_EQ(state.current(0)->animation_name(), "wave");
    EXPECT_NEAR(state.current(0)->track_time(), 0.2f, 1e-4f);
    EXPECT_TRUE(state.has_animation("wave"));
    EXPECT_FALSE(state.has_animation("dance"));
}

TEST_F(AnimationStateTest, EachInstanceRunsOnItsOwnTimeScale) {
    AnimationState slow(rig), fast(rig), frozen(rig);
    slow.time_scale = 0.5f;
    fast.time_scale = 2.0f;
    frozen.time_scale = 0;
    for (AnimationState* s : {&slow, &fast, &frozen}) s->set_animation(0, "wave", false);
    for (int i = 0; i < 60; ++i) {
        for (AnimationState* s : {&slow, &fast, &frozen}) s->update(kFrame);
    }
    EXPECT_NEAR(slow.current(0)->track_time(), 0.5f, 1e-4f);
    EXPECT_NEAR(fast.current(0)->track_time(), 2.0f, 1e-4f);
    // 2 s of track time is past the 1 s length of wave, so the one-shot entry is held at exactly
    // 1.
    EXPECT_EQ(fast.current(0)->animation_time(), 1.0f);
    EXPECT_EQ(frozen.current(0)->track_time(), 0.0f);
}

TEST_F(AnimationStateTest, TracksAreIndependentAndPoseFollowsTrackZero) {
    AnimationState state(rig);
    state.set_animation(1, "grow", true);
    EXPECT_EQ(state.current(0), nullptr);
    frames(state, 6);
    state.set_animation(0, "wave", false);
    frames(state, 30);
    // Track 1 also ran for the 6 frames before wave was set, so it has 36 frames (0.6 s) against
    // 30 (0.5 s) on track 0.
    EXPECT_NEAR(state.current(1)->track_time(), 0.6f, 1e-4f);
    EXPECT_NEAR(state.current(0)->track_time(), 0.5f, 1e-4f);

    Pose pose;
    state.pose(pose);
    const Pose expected =
        sample(rig, rig.find_animation("wave"), state.current(0)->animation_time());
    EXPECT_NEAR(pose.locals[1].rotation, expected.locals[1].rotation, 1e-6f);
    // Without this check the comparison above would also hold if both poses had stayed at the
    // setup rotation of 0.
    EXPECT_GT(pose.locals[1].rotation, 0.0f);

    state.clear_track(0);
    state.pose(pose);
    EXPECT_EQ(pose.locals[1].rotation, 0.0f) << "setup pose when track 0 is empty";
}

}  // namespace
}  // namespace platform
