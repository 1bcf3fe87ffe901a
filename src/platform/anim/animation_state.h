// The playing state of one skeletal-animation instance: which animation runs on each track,
// looping or once, and how far it has got.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/anim/rig.h"
#include "platform/anim/skeleton.h"

namespace platform {

class TrackEntry {
  public:
    TrackEntry(const Animation& animation, bool loop) : animation_(&animation), loop_(loop) {}

    [[nodiscard]] std::string_view animation_name() const { return animation_->name; }
    [[nodiscard]] const Animation& animation() const { return *animation_; }
    [[nodiscard]] bool loop() const { return loop_; }
    [[nodiscard]] float duration() const { return animation_->duration; }
    // Seconds since the entry was set, in this instance's time.
    [[nodiscard]] float track_time() const { return static_cast<float>(track_time_); }
    // Seconds into the animation: wraps at the duration when looping, stops there otherwise.
    [[nodiscard]] float animation_time() const;
    // True once the animation has run to its end (for a looping entry: its first cycle).
    [[nodiscard]] bool is_complete() const { return track_time_ >= animation_->duration; }

  private:
    friend class AnimationState;
    const Animation* animation_;
    bool loop_;
    double track_time_ = 0;  // double: an idle loop can run for an hour
};

// The Rig must outlive the state; several states may share one Rig.
class AnimationState {
  public:
    static constexpr int kTrackCount = 4;

    explicit AnimationState(const Rig& rig) : rig_(&rig) {}

    // Replaces the track's entry and starts it at time 0, even for the animation already
    // playing. An unknown name keeps the current entry and returns nullptr. The returned
    // pointer is valid until the track's entry is next replaced or cleared.
    TrackEntry* set_animation(int track, std::string_view name, bool loop);
    [[nodiscard]] const TrackEntry* current(int track) const;
    [[nodiscard]] TrackEntry* current(int track);
    void clear_track(int track);

    // Advances every track by dt * time_scale seconds.
    void update(float dt);

    [[nodiscard]] bool has_animation(std::string_view name) const;
    [[nodiscard]] const Rig& rig() const { return *rig_; }

    // Track 0's pose (the setup pose while nothing plays).
    void pose(Pose& out) const;

    float time_scale = 1;

  private:
    static size_t slot(int track);

    const Rig* rig_;
    std::array<std::optional<TrackEntry>, kTrackCount> tracks_;
};

}  // namespace platform
