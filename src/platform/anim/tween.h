// Tweens: a float or Vec3 value of some element moved to a target over game time.
//
//   tweens.tween(TweenChannel<Vec3>{.alive = ..., .get = ..., .set = ..., .owner = id},
//                Vec3{1, 1, 1}, {.duration = 0.5f, .ease = Ease::OutBack});
//
// The system knows nothing about scene objects: a channel reaches its value through accessor
// functions, and `owner` groups the tweens of one element so they can be cancelled together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/anim/easing.h"
#include "platform/math.h"

namespace platform {

template <typename T>
struct TweenChannel {
    std::function<bool()> alive;  // empty: always alive
    std::function<T()> get;
    std::function<void(T)> set;
    uint64_t owner = 0;
};

struct TweenDef {
    float duration = 0;  // seconds of game time; 0 jumps to the target at the first update
    float delay = 0;     // seconds of game time before the start value is taken
    Ease ease = Ease::Linear;
    std::function<void()> on_complete;  // runs once, after the final value is set
};

// Ids are never reused, so a stale id is recognised as finished.
struct TweenId {
    uint64_t value = 0;
    explicit constexpr operator bool() const { return value != 0; }
    friend constexpr bool operator==(TweenId, TweenId) = default;
};

namespace tween_detail {

template <typename T>
struct Track {
    std::function<T()> get;
    std::function<void(T)> set;
    T from{};
    T to{};
};
using AnyTrack = std::variant<Track<float>, Track<Vec3>>;

struct Tween {
    uint64_t id = 0;
    uint64_t owner = 0;
    std::function<bool()> alive;
    AnyTrack track;
    float duration = 0;
    float delay = 0;
    Ease ease = Ease::Linear;
    std::function<void()> on_complete;
    double elapsed = 0;
    bool started = false;
    bool finished = false;  // completed, cancelled or dropped; removed after the walk
};

}  // namespace tween_detail

// Runs tweens on game time. Semantics:
// - tweens update in creation order; several on one value run side by side, the later one
//   writing last;
// - the start value is read at the tween's first update after its delay has passed, so a
//   0-second tween to 0 followed by a longer tween makes the longer one start from 0;
// - a tween whose channel is no longer alive is dropped without its on_complete;
// - tweens added during an update (from on_complete or a setter) first run at the next update;
//   cancelling during an update takes effect at once;
// - with dt == 0 nothing advances, except that tweens of duration 0 and delay 0 complete,
//   because their whole duration has passed.
class TweenSystem {
  public:
    TweenSystem() = default;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    template <typename T>
    TweenId tween(TweenChannel<T> channel, std::type_identity_t<T> to, const TweenDef& def) {
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vec3>,
                      "tweens run on float or Vec3 channels");
        return add(channel.owner, std::move(channel.alive),
                   tween_detail::Track<T>{std::move(channel.get), std::move(channel.set), T{}, to},
                   def);
    }

    // Advances every tween by dt seconds of game time (dt >= 0).
    void update(float dt);

    // Stops a tween without its on_complete; false when it had already finished.
    bool cancel(TweenId id);
    // Stops every tween of the owner without their on_complete; returns how many were stopped.
    size_t cancel_owner(uint64_t owner);
    void clear();

    [[nodiscard]] size_t active_count() const;
    [[nodiscard]] bool is_active(TweenId id) const;
    [[nodiscard]] bool is_tweening(uint64_t owner) const;

  private:
    using Tween = tween_detail::Tween;

    TweenId add(uint64_t owner, std::function<bool()> alive, tween_detail::AnyTrack track,
                TweenDef def);
    void step(Tween& tween, float dt);
    void finish(Tween& tween);
    Tween* find(TweenId id);
    const Tween* find(TweenId id) const;

    std::vector<Tween> tweens_;
    std::vector<Tween> added_;  // created during an update; joined after the walk
    uint64_t next_id_ = 1;
    bool updating_ = false;
};

}  // namespace platform
