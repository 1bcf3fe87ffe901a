// Tweens on a fixed 60 Hz clock: pops, delays, completion, cancelling and changes from callbacks.
#include "platform/anim/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Drives a TweenSystem in steps of one frame and watches the values it writes. An element hands
// out channels, which let the system ask whether it is alive, read the start value, write new ones
// and group tweens by owner. A test creates tweens, advances time with frames() and checks values,
// completions and the active count; 0.5 seconds are 30 frames. Later tests change the set of
// tweens from inside callbacks, where the order of work within one update matters.
constexpr float kFrame = 1.0f / 60.0f;

// A stand-in for an interface element: a scale, a vertical position and an opacity.
struct Element {
    Vec3 scale{1, 1, 1};
    float y = 0;
    bool alive = true;
    // Counts writes through both channels, so a test can tell that nothing was written even where
    // the value would look the same.
    int writes = 0;
    // Copied into a channel when the channel is made, so a test has to set it before asking for
    // one.
    uint64_t owner = 1;

    // The callbacks keep a pointer to this element, so it must stay at its address while a tween
    // may still call them.
    TweenChannel<Vec3> scale_channel() {
        return {.alive = [this] { return alive; },
                .get = [this] { return scale; },
                .set =
                    [this](Vec3 v) {
                        scale = v;
                        ++writes;
                    },
                .owner = owner};
    }
    TweenChannel<float> y_channel() {
        return {.alive = [this] { return alive; },
                .get = [this] { return y; },
                .set =
                    [this](float v) {
                        y = v;
                        ++writes;
                    },
                .owner = owner};
    }
};

class TweenTest : public ::testing::Test {
  protected:
    void frames(int count) {
        for (int i = 0; i < count; ++i) tweens.update(kFrame);
    }

    // The pop used across the battle: collapse at once, then grow with an overshoot.
    TweenId pop(Element& e, Vec3 target, float delay = 0, std::function<void()> done = {}) {
        // Both tweens act on the same scale, and their order counts: this one is created first and
        // writes zero first, so the growth reads 0 as its start.
        tweens.tween(e.scale_channel(), Vec3{0, 0, 0}, {.duration = 0, .ease = Ease::InBack});
        return tweens.tween(e.scale_channel(), target,
                            {.duration = 0.5f,
                             .delay = delay,
                             .ease = Ease::OutBack,
                             .on_complete = std::move(done)});
    }

    TweenSystem tweens;
};

TEST_F(TweenTest, PopGrowsFromZeroOvershootsAndLandsOnTheTarget) {
    Element frame;  // fully shown before the pop
    const Vec3 target{2.788302f, 0.9151068f, 0};
    int completed = 0;
    pop(frame, target, 0, [&] { ++completed; });

    // The first update already advances the tween: 1/60 out of 0.5 seconds is a progress of 1/30,
    // the number used below.
    frames(1);
    // Started from 0, not from the scale it had when the pop was asked for.
    EXPECT_NEAR(frame.scale.x, target.x * ease(Ease::OutBack, 1.0f / 30.0f), 1e-4f);
    EXPECT_NEAR(frame.scale.y, target.y * ease(Ease::OutBack, 1.0f / 30.0f), 1e-4f);

    float largest = frame.scale.x;
    for (int i = 2; i < 30; ++i) {
        frames(1);
        largest = std::max(largest, frame.scale.x);
    }
    EXPECT_EQ(completed, 0) << "still running after 29 frames";
    EXPECT_GT(largest, target.x * 1.05f) << "out-back overshoots before settling";

    frames(1);
    // Exact equality: the last write has to be the target itself, with no rounding left from the
    // easing.
    EXPECT_EQ(frame.scale, target);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.active_count(), 0u);

    frames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(frame.scale, target);
}

TEST_F(TweenTest, DelayedButtonStaysHiddenForTheDelayThenGrowsInTheDuration) {
    Element button;
    bool grown = false;
    pop(button, {1, 1, 1}, 0.2f, [&] { grown = true; });

    frames(12);  // 0.2 s
    EXPECT_EQ(button.scale, (Vec3{0, 0, 0}));
    frames(1);
    EXPECT_GT(button.scale.x, 0.0f);
    // 12 + 1 + 28 makes 41 frames, while delay and duration together take 0.7 seconds, or 42
    // frames.
    frames(28);  // 0.2 + 0.4833 s
    EXPECT_FALSE(grown);
    frames(1);  // 0.7 s
    EXPECT_TRUE(grown);
    EXPECT_EQ(button.scale, (Vec3{1, 1, 1}));
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Element panel;
    panel.y = -662;
    tweens.tween(panel.y_channel(), 100.0f, {.duration = 1.0f, .delay = 0.5f});
    frames(15);
    panel.y = 0;  // moved by someone else while the tween waits
    frames(15);   // the delay ends here and the start value is taken
    frames(30);
    // Halfway from 0 to 100. Had the start been read at creation, this would be near -281. The
    // tolerance is smaller than one frame's step of about 1.67, so the timing is checked to the
    // frame.
    EXPECT_NEAR(panel.y, 50.0f, 0.5f);
}

TEST_F(TweenTest, TweensOfOneValueRunSideBySideAndTheLaterWritesLast) {
    Element panel;
    panel.y = 300;
    std::vector<std::string> done;
    // A panel's entrance: toward the parked position and toward its shown position at once.
    tweens.tween(
        panel.y_channel(), -662.0f,
        {.duration = 0.5f, .ease = Ease::InBack, .on_complete = [&] { done.push_back("park"); }});
    tweens.tween(
        panel.y_channel(), 9.38f,
        {.duration = 0.5f, .ease = Ease::OutBack, .on_complete = [&] { done.push_back("show"); }});
    // Both tweens end in frame 30. The second, created later, also writes later in that update and
    // so decides the value, yet the first is not replaced: it runs to its end and reports
    // completion.
    frames(30);
    EXPECT_EQ(panel.y, 9.38f);
    EXPECT_EQ(done, (std::vector<std::string>{"park", "show"}));
}

TEST_F(TweenTest, CompletionsFollowTimeThenCreationOrder) {
    Element a, b;
    std::vector<std::string> done;
    // name is copied into the returned callback because the parameter is gone by the time it runs;
    // done is held by reference so that the callbacks fill one list.
    auto note = [&](std::string name) { return [&done, name] { done.push_back(name); }; };
    tweens.tween(a.y_channel(), 1.0f, {.duration = 0.5f, .on_complete = note("long")});
    tweens.tween(b.scale_channel(), Vec3{2, 2, 2},
                 {.duration = 0.25f, .on_complete = note("short")});
    tweens.tween(a.y_channel(), 1.0f, {.duration = 0.25f, .on_complete = note("short, later")});
    tweens.tween(b.y_channel(), 1.0f,
                 {.duration = 0, .delay = 0.1f, .on_complete = note("instant, delayed")});
    tweens.tween(b.y_channel(), 1.0f, {.duration = 0, .on_complete = note("instant")});

    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"instant"}));
    frames(5);  // 0.1 s
    EXPECT_EQ(done.back(), "instant, delayed");
    // Brings the total to 36 frames. The quarter-second tweens end at frame 15, in creation order,
    // and the one created first ends last, at frame 30.
    frames(30);
    EXPECT_EQ(done, (std::vector<std::string>{"instant", "instant, delayed", "short",
                                              "short, later", "long"}));
}

TEST_F(TweenTest, OnCompleteSeesTheFinalValue) {
    Element e;
    float seen = -1;
    tweens.tween(e.y_channel(), 4.0f,
                 {.duration = 0.3f, .ease = Ease::OutElastic, .on_complete = [&] { seen = e.y; }});
    frames(18);
    EXPECT_EQ(seen, 4.0f);
}

TEST_F(TweenTest, CancelStopsWithoutCompletion) {
    Element e;
    bool completed = false;
    const TweenId id = tweens.tween(e.y_channel(), 10.0f,
                                    {.duration = 1.0f, .on_complete = [&] { completed = true; }});
    frames(30);
    const float halfway = e.y;
    EXPECT_TRUE(tweens.is_active(id));
    EXPECT_TRUE(tweens.cancel(id));
    // An id can be cancelled once; a second try returns false, as does the default id at the end
    // of this test.
    EXPECT_FALSE(tweens.cancel(id));
    EXPECT_FALSE(tweens.is_active(id));
    frames(60);
    EXPECT_EQ(e.y, halfway);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tweens.cancel(TweenId{}));
}

TEST_F(TweenTest, CancelOwnerStopsOnlyThatOwnersTweensIncludingWaitingOnes) {
    Element mine, other;
    other.owner = 2;
    tweens.tween(mine.y_channel(), 10.0f, {.duration = 1.0f});
    tweens.tween(mine.scale_channel(), Vec3{}, {.duration = 1.0f, .delay = 5.0f});
    tweens.tween(other.y_channel(), 10.0f, {.duration = 1.0f});
    EXPECT_TRUE(tweens.is_tweening(1));

    EXPECT_EQ(tweens.cancel_owner(1), 2u);
    EXPECT_FALSE(tweens.is_tweening(1));
    EXPECT_TRUE(tweens.is_tweening(2));
    frames(60);
    EXPECT_EQ(mine.y, 0.0f);
    EXPECT_EQ(other.y, 10.0f);
    EXPECT_FALSE(tweens.is_tweening(2));
}

TEST_F(TweenTest, TweenOfARemovedElementIsDroppedSilently) {
    Element e;
    bool completed = false;
    tweens.tween(e.y_channel(), 10.0f,
                 {.duration = 0.5f, .on_complete = [&] { completed = true; }});
    frames(10);
    e.alive = false;
    const int writes = e.writes;
    frames(30);
    EXPECT_EQ(e.writes, writes);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.active_count(), 0u);
}

TEST_F(TweenTest, TweenAddedFromOnCompleteRunsFromTheNextUpdate) {
    Element e;
    // Grow, then shrink away when done: a chain started from the completion action.
    bool closed = false;
    tweens.tween(e.scale_channel(), Vec3{2, 2, 2},
                 {.duration = 0.5f, .on_complete = [&] {
                      tweens.tween(e.scale_channel(), Vec3{0, 0, 0},
                                   {.duration = 0.5f, .ease = Ease::InElastic, .on_complete = [&] {
                                        closed = true;
                                    }});
                  }});
    frames(30);
    EXPECT_EQ(e.scale, (Vec3{2, 2, 2}));
    // The follow-up is counted already but has written nothing yet. It takes 30 frames of its own,
    // so it is still open after 29 more.
    EXPECT_EQ(tweens.active_count(), 1u);
    frames(29);
    EXPECT_FALSE(closed);
    frames(1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(e.scale, (Vec3{0, 0, 0}));
}

TEST_F(TweenTest, EndlessChainOfInstantTweensTakesOneStepPerUpdate) {
    Element e;
    // The callback refers to itself by reference, so again must live as long as the chain. If a
    // tween added during an update ran in that same update, the update would never return; with
    // one step each, 5 frames give 5.
    std::function<void()> again = [&] {
        tweens.tween(e.y_channel(), e.y + 1, {.duration = 0, .on_complete = again});
    };
    tweens.tween(e.y_channel(), 1.0f, {.duration = 0, .on_complete = again});
    frames(5);
    EXPECT_EQ(e.y, 5.0f);
    tweens.clear();
    EXPECT_EQ(tweens.active_count(), 0u);
}

TEST_F(TweenTest, CallbacksMayCancelTweensLaterInTheSameUpdate) {
    Element a, b;
    b.owner = 2;
    TweenId later;
    // later has no id yet at this point. The callback holds it by reference and sees the id
    // assigned below, so in the first update it stops b's tween before that one gets its turn.
    tweens.tween(a.y_channel(), 1.0f,
                 {.duration = 0, .on_complete = [&] { tweens.cancel(later); }});
    later = tweens.tween(b.y_channel(), 5.0f, {.duration = 0});
    // A setter that stops its own element's tweens, as removing the element would.
    Element c;
    c.owner = 3;
    bool c_completed = false;
    TweenChannel<float> stopping = c.y_channel();
    // Replaces the plain setter: the first write moves c.y a little, then cancels the very tween
    // that is writing. The value must stay short of 7, and no completion may follow.
    stopping.set = [&](float v) {
        c.y = v;
        tweens.cancel_owner(3);
    };
    tweens.tween(stopping, 7.0f, {.duration = 0.5f, .on_complete = [&] { c_completed = true; }});

    frames(40);
    EXPECT_EQ(a.y, 1.0f);
    EXPECT_EQ(b.y, 0.0f);
    EXPECT_GT(c.y, 0.0f);
    EXPECT_LT(c.y, 7.0f);
    EXPECT_FALSE(c_completed);
    EXPECT_EQ(tweens.active_count(), 0u);
}

TEST_F(TweenTest, FloatAndVectorTweensUpdateInCreationOrder) {
    std::vector<int> order;
    float f = 0;
    Vec3 v;
    auto float_channel = [&](int tag) {
        // alive and owner are left unset and the tweens still run, so an empty alive does not
        // count as removed.
        return TweenChannel<float>{.get = [&] { return f; },
                                   .set =
                                       [&, tag](float x) {
                                           f = x;
                                           order.push_back(tag);
                                       }};
    };
    auto vector_channel = [&](int tag) {
        return TweenChannel<Vec3>{.get = [&] { return v; },
                                  .set =
                                      [&, tag](Vec3 x) {
                                          v = x;
                                          order.push_back(tag);
                                      }};
    };
    // Vector, float, vector: if the system went through one value type and then the other, the
    // tags would come out as 1, 3, 2 or 2, 1, 3.
    tweens.tween(vector_channel(1), Vec3{1, 1, 1}, {.duration = 1});
    tweens.tween(float_channel(2), 1.0f, {.duration = 1});
    tweens.tween(vector_channel(3), Vec3{2, 2, 2}, {.duration = 1});
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(TweenTest, AtTimeScaleZeroOnlyInstantTweensComplete) {
    Element button;
    button.y = 5;
    bool grown = false, instant_done = false, delayed_done = false;
    pop(button, {1, 1, 1}, 0, [&] { grown = true; });
    tweens.tween(button.y_channel(), 9.0f,
                 {.duration = 0, .on_complete = [&] { instant_done = true; }});
    tweens.tween(button.y_channel(), 3.0f,
                 {.duration = 0, .delay = 0.1f, .on_complete = [&] { delayed_done = true; }});

    // No time passes in these updates. A tween with neither delay nor duration can still finish,
    // while one that needs time for either has to wait.
    for (int i = 0; i < 60; ++i) tweens.update(0.0f);
    EXPECT_TRUE(instant_done);
    EXPECT_EQ(button.y, 9.0f);
    EXPECT_FALSE(delayed_done);
    EXPECT_EQ(button.scale, (Vec3{0, 0, 0})) << "the collapse is instant, the growth waits";
    EXPECT_FALSE(grown);

    frames(30);  // time runs again: the growth starts from 0 and takes its full duration
    EXPECT_TRUE(grown);
    EXPECT_TRUE(delayed_done);
    EXPECT_EQ(button.y, 3.0f);
}

TEST_F(TweenTest, RunningTweenHoldsStillWhileTimeIsStopped) {
    Element e;
    tweens.tween(e.y_channel(), 10.0f, {.duration = 1.0f});
    frames(30);
    const float held = e.y;
    e.writes = 0;
    for (int i = 0; i < 30; ++i) tweens.update(0.0f);
    EXPECT_EQ(e.y, held);
    EXPECT_EQ(e.writes, 0);
    // 30 frames before the stop and 30 after make up the full second; the updates of zero length
    // add nothing.
    frames(30);
    EXPECT_EQ(e.y, 10.0f);
}

}  // namespace
}  // namespace platform
