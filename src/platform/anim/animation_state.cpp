// Track bookkeeping for skeletal-animation instances.
#include "platform/anim/animation_state.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {

// With a duration of 2 and a track time of 5, a looping entry gives 1 and a single run gives 2.
float TrackEntry::animation_time() const {
    const double duration = animation_->duration;
    // Also keeps fmod from dividing by zero, which would give NaN.
    if (duration <= 0) return 0;
    if (!loop_) return static_cast<float>(std::min(track_time_, duration));
    return static_cast<float>(std::fmod(track_time_, duration));
}

size_t AnimationState::slot(int track) {
    assert(track >= 0 && track < kTrackCount && "track index out of range");
    // Where assert is compiled out, the clamp keeps the index inside the array: -1 becomes 0 and 7
    // becomes 3.
    return static_cast<size_t>(std::clamp(track, 0, kTrackCount - 1));
}

TrackEntry* AnimationState::set_animation(int track, std::string_view name, bool loop) {
    const Animation* animation = rig_->find_animation(name);
    // Checked before the track is touched, so an unknown name leaves it playing.
    if (!animation) return nullptr;
    auto& entry = tracks_[slot(track)];
    entry.emplace(*animation, loop);
    return &*entry;
}

const TrackEntry* AnimationState::current(int track) const {
    const auto& entry = tracks_[slot(track)];
    return entry ? &*entry : nullptr;
}

TrackEntry* AnimationState::current(int track) {
    auto& entry = tracks_[slot(track)];
    return entry ? &*entry : nullptr;
}

void AnimationState::clear_track(int track) {
    tracks_[slot(track)].reset();
}

void AnimationState::update(float dt) {
    const double step = static_cast<double>(dt) * static_cast<double>(time_scale);
    if (!(step > 0)) return;  // time never runs backwards; NaN is ignored too
    for (auto& entry : tracks_) {
        // Entries past their end go on counting; animation_time() does the wrapping or stopping.
        if (entry) entry->track_time_ += step;
    }
}

bool AnimationState::has_animation(std::string_view name) const {
    return rig_->find_animation(name) != nullptr;
}

void AnimationState::pose(Pose& out) const {
    // Only track 0 is sampled here; the other tracks advance in update() but do not affect this
    // pose.
    const TrackEntry* entry = current(0);
    sample(*rig_, entry ? &entry->animation() : nullptr, entry ? entry->animation_time() : 0.0f,
           out);
}

}  // namespace platform
