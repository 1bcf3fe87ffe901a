// Skeletal animations on scene objects: the rig to draw and the animation playing on it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/anim/animation_state.h"
#include "platform/anim/rig.h"
#include "platform/component.h"

namespace platform {

class Log;

// Loads each rig file once. A missing or broken file is reported once, by name, and replaced by
// a visible stand-in rig that still has the usual animations, so the game goes on.
class RigLibrary {
  public:
    RigLibrary(std::filesystem::path assets_dir, Log& log)
        : assets_dir_(std::move(assets_dir)), log_(&log) {}
    const Rig& get(const std::string& path);
    bool is_fallback(const Rig& rig) const { return &rig == fallback_.get(); }

  private:
    std::filesystem::path assets_dir_;
    Log* log_;
    std::map<std::string, std::unique_ptr<Rig>, std::less<>> rigs_;
    std::unique_ptr<Rig> fallback_;
};

class SkeletonAnimation : public ComponentOf<SkeletonAnimation> {
  public:
    SkeletonAnimation() = default;
    SkeletonAnimation(const SkeletonAnimation& other);

    std::string rig;                 // asset path of the rig file
    std::string starting_animation;  // played when the object is created, if set
    bool starting_loop = true;

    // Plays an animation on a track (the game uses track 0); nullptr for an unknown name.
    TrackEntry* set_animation(int track, std::string_view name, bool loop);
    const TrackEntry* current(int track = 0) const;
    // Per-instance time scale, on top of game time.
    float time_scale() const { return time_scale_; }
    void set_time_scale(float scale);
    AnimationState* state() { return state_.get(); }
    const AnimationState* state() const { return state_.get(); }

    void on_attach() override;
    void tick(float dt, float unscaled_dt) override;

  private:
    void ensure_state();
    std::unique_ptr<AnimationState> state_;
    float time_scale_ = 1;
};

}  // namespace platform
