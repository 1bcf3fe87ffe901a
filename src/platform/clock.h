// The frame clock: game time follows the global time scale, unscaled time does not.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
  public:
    // Starts a new frame that lasted `real_seconds` of wall time.
    void advance(double real_seconds) {
        unscaled_delta_ = real_seconds;
        delta_ = real_seconds * time_scale_;
        unscaled_time_ += unscaled_delta_;
        time_ += delta_;
        ++frame_;
    }

    // Game time of the current frame, in seconds (0 while the time scale is 0).
    float delta_time() const { return static_cast<float>(delta_); }
    double delta_time_exact() const { return delta_; }
    float unscaled_delta_time() const { return static_cast<float>(unscaled_delta_); }
    double time() const { return time_; }
    double unscaled_time() const { return unscaled_time_; }
    uint64_t frame() const { return frame_; }
    uint64_t* frame_counter() { return &frame_; }

    float time_scale() const { return static_cast<float>(time_scale_); }
    // Takes effect from the next frame on, as the frame's delta is already fixed.
    void set_time_scale(float scale) { time_scale_ = scale < 0 ? 0 : scale; }

    int target_frame_rate() const { return target_frame_rate_; }
    void set_target_frame_rate(int fps) { target_frame_rate_ = fps > 0 ? fps : 60; }

  private:
    double time_ = 0;
    double unscaled_time_ = 0;
    double delta_ = 0;
    double unscaled_delta_ = 0;
    double time_scale_ = 1;
    uint64_t frame_ = 0;
    int target_frame_rate_ = 60;
};

}  // namespace platform
