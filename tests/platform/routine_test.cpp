// Timed routines under the time scale: frames, game seconds, ownership and nesting.
#include <gtest/gtest.h>

#include <vector>

#include "platform/behaviour.h"
#include "test_support.h"

using namespace platform;
using platform::testing::engine_with_scene;

namespace {

// A behaviour whose routines note the frame number at each resume, so the tests can check both how
// often and exactly when they ran.
struct Ticker : BehaviourOf<Ticker> {
    std::vector<uint64_t> frame_resumes;
    std::vector<uint64_t> second_resumes;
    int chained = 0;
    // Read when a copy of every_interval begins its wait, so set it before starting the routine.
    float interval = 1.0f;

    Routine every_frame() {
        while (true) {
            // The wait comes before the record, so starting the routine adds nothing and running n
            // frames adds n entries. The loop never ends by itself and stops only with its owner.
            co_await next_frame();
            frame_resumes.push_back(engine().clock().frame());
        }
    }
#if defined(__clang__)
// A coroutine that starts a fresh copy of itself returns before the copy runs: not recursion.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
    Routine every_interval() {
        // Each copy waits once, records, starts its successor and ends. The successor begins its
        // own wait in that same frame, so no frame is lost between two copies.
        co_await wait_seconds(interval);
        second_resumes.push_back(engine().clock().frame());
        start_routine(every_interval());  // a repeating routine starts a fresh copy of itself
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    Routine chain(int depth) {
        // Counted before the first wait, so a start shows up at once. chain(4) runs for depths 4,
        // 3, 2, 1 and 0, five in all, with one frame between each.
        ++chained;
        co_await next_frame();
        if (depth > 0) start_routine(chain(depth - 1));
    }
};

// Hands the Ticker back through the reference. The object belongs to the engine's scene, so the
// pointer is good only while the returned engine lives and the object is not destroyed.
std::unique_ptr<Engine> ticker_engine(Ticker*& out) {
    return engine_with_scene([&](Scene& s) { out = &s.create("t").add_component<Ticker>(); });
}

}  // namespace

struct ScaleCase {
    float scale;
    int frames;
    size_t expected_second_resumes;
};

class RoutineTimeScale : public ::testing::TestWithParam<ScaleCase> {};

// Runs both kinds of wait side by side under one scale. The frame count must equal the frames run
// at any scale, even zero, while the second waits follow scaled time: 300 frames at scale 3 are 15
// game seconds.
TEST_P(RoutineTimeScale, FrameWaitsAlwaysResumeSecondWaitsFollowGameTime) {
    Ticker* t = nullptr;
    auto engine = ticker_engine(t);
    engine->clock().set_time_scale(GetParam().scale);
    t->start_routine(t->every_frame());
    t->start_routine(t->every_interval());
    engine->run_frames(GetParam().frames);
    EXPECT_EQ(t->frame_resumes.size(), static_cast<size_t>(GetParam().frames));
    EXPECT_EQ(t->second_resumes.size(), GetParam().expected_second_resumes);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineTimeScale,
                         ::testing::Values(ScaleCase{0, 300,
                                                     0},  // frozen: 5 s of frames, no second passes
                                           ScaleCase{1, 300, 5},     // one resume per second
                                           ScaleCase{3, 300, 15}));  // three times as fast

TEST(Routines, OneSecondWaitResumesAfterExactlySixtyFrames) {
    Ticker* t = nullptr;
    auto engine = ticker_engine(t);
    // Moves the clock on first, so the wait is measured from a later frame and the test compares
    // differences, not absolute frame numbers.
    engine->step();
    uint64_t started = engine->clock().frame();
    t->start_routine(t->every_interval());
    engine->run_frames(120);
    ASSERT_EQ(t->second_resumes.size(), 2u);
    EXPECT_EQ(t->second_resumes[0] - started, 60u);
    // Exactly 120 shows that the hand-over to the fresh copy costs no frame. A slip of one per
    // round would give 121.
    EXPECT_EQ(t->second_resumes[1] - started, 120u);
}

// Neither a tenth nor a sixtieth is exact in binary, so summed frame times may land just short of
// the wait. The resumes must still fall at 6, 12, 18, 24 and 30 without slipping a frame.
TEST(Routines, TenthOfASecondPaysSixFramesApart) {
    Ticker* t = nullptr;
    auto engine = ticker_engine(t);
    t->interval = 0.1f;
    uint64_t started = engine->clock().frame();
    t->start_routine(t->every_interval());
    engine->run_frames(30);
    ASSERT_EQ(t->second_resumes.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(t->second_resumes[i] - started, 6 * (i + 1));
}

TEST(Routines, HidingOrRemovingTheOwnerStopsItsRoutines) {
    Ticker* t = nullptr;
    auto engine = ticker_engine(t);
    t->start_routine(t->every_frame());
    engine->run_frames(3);
    EXPECT_EQ(t->frame_resumes.size(), 3u);
    // Hiding ends the routine for good and does not pause it: the count stays at 3 through three
    // hidden frames and three more after the object is shown again.
    t->object().set_active(false);
    engine->run_frames(3);
    t->object().set_active(true);
    engine->run_frames(3);
    EXPECT_EQ(t->frame_resumes.size(), 3u) << "a hidden object's routines do not come back";
    // The object itself is still usable once shown, so a newly started routine adds its two frames
    // to the earlier three.
    t->start_routine(t->every_frame());
    engine->run_frames(2);
    EXPECT_EQ(t->frame_resumes.size(), 5u);
    // The pointer must not be used after this, so the check asks the scene how many routines
    // remain.
    engine->scene()->destroy(t->object());
    engine->run_frames(3);
    EXPECT_EQ(engine->scene()->routine_count(), 0u);
}

// The refusal must hold at the start itself, since here the object was hidden before the routine
// existed.
TEST(Routines, RoutineStartedOnHiddenObjectNeverRuns) {
    Ticker* t = nullptr;
    auto engine = ticker_engine(t);
    t->object().set_active(false);
    t->start_routine(t->every_frame());
    engine->run_frames(3);
    EXPECT_TRUE(t->frame_resumes.empty());
}

TEST(Routines, RoutinesStartOthersAndRunSideBySide) {
    Ticker* t = nullptr;
    auto engine = ticker_engine(t);
    t->start_routine(t->chain(4));
    t->start_routine(t->every_frame());
    EXPECT_EQ(t->chained, 1) << "a routine runs to its first wait at once";
    // Four frames are enough for the chain to finish. The rest show that it does not start again
    // and that the other routine still resumes on each frame.
    engine->run_frames(10);
    EXPECT_EQ(t->chained, 5);
    EXPECT_EQ(t->frame_resumes.size(), 10u);
}

TEST(Routines, RoutineMayHideItsOwnObject) {
    struct SelfHider : BehaviourOf<SelfHider> {
        int after = 0;
        Routine run() {
            co_await next_frame();
            // Stops the routine from inside its own body. The code runs on to the next wait and is
            // never resumed, so the second increment is not reached and after stays 1.
            object().set_active(false);
            ++after;  // the frame is still alive until it next waits
            co_await next_frame();
            ++after;
        }
    };
    SelfHider* h = nullptr;
    auto engine =
        engine_with_scene([&](Scene& s) { h = &s.create("h").add_component<SelfHider>(); });
    h->start_routine(h->run());
    engine->run_frames(5);
    EXPECT_EQ(h->after, 1);
    EXPECT_EQ(engine->scene()->routine_count(), 0u);
}

TEST(Clock, FrameTimeFollowsTheTimeScale) {
    Engine engine(platform::testing::quiet_config());
    engine.clock().set_time_scale(3);
    engine.step();
    EXPECT_FLOAT_EQ(engine.clock().delta_time(), 3.0f / 60.0f);
    EXPECT_FLOAT_EQ(engine.clock().unscaled_delta_time(), 1.0f / 60.0f);
    engine.clock().set_time_scale(0);
    // One frame has already run at scale 3, adding 3/60 s of game time. These 60 add none, while
    // unscaled time goes on to 61/60 s.
    engine.run_frames(60);
    EXPECT_FLOAT_EQ(engine.clock().delta_time(), 0.0f);
    EXPECT_NEAR(engine.clock().time(), 3.0 / 60.0, 1e-9);
    EXPECT_NEAR(engine.clock().unscaled_time(), 61.0 / 60.0, 1e-9);
}

TEST(RandomSource, InclusiveRangesAndSeededRepeatability) {
    Random a(7), b(7);
    bool saw_low = false, saw_high = false;
    // The range holds 31 values, so each end is expected about 65 times in 2000 draws. The seed is
    // fixed, so the outcome is the same on every run.
    for (int i = 0; i < 2000; ++i) {
        int v = a.range_inclusive(13, 43);
        ASSERT_GE(v, 13);
        ASSERT_LE(v, 43);
        saw_low |= v == 13;
        saw_high |= v == 43;
        // Draws once from the second generator for each draw of the first. The two must stay in
        // step, or the same seed would no longer give equal values.
        EXPECT_EQ(v, b.range_inclusive(13, 43));
    }
    EXPECT_TRUE(saw_low && saw_high) << "both ends are drawn";
}
