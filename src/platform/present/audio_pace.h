// The sound device's own clock, for recordings that must not take wall-clock time.
//
// SDL's disk driver with a short SDL_DISKAUDIODELAY mixes many times faster than real time; a
// loop that waits on this clock before each frame keeps the game in step with what has been
// mixed, so every sound lands within one mixing chunk of the frame that started it, and a
// minute of battle is recorded in a few seconds. The audio thread never waits here (it holds
// the device's lock while it mixes, and the game takes that lock to start a sound). One at a
// time: SDL_mixer has one post-mix hook.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class AudioPace {
  public:
    // Starts counting what the device opened by MixerAudio mixes, at `frequency` frames a second.
    explicit AudioPace(int frequency);
    AudioPace(const AudioPace&) = delete;
    AudioPace& operator=(const AudioPace&) = delete;
    ~AudioPace();

    // Waits until the device has mixed `seconds` of sound since this began; false when it has not
    // within a second (a device that stopped).
    bool wait_until(double seconds);
    double mixed_seconds() const;

  private:
    static void after_mix(void* self, uint8_t* stream, int bytes);

    const int frequency_;
    mutable std::mutex mutex_;
    std::condition_variable mixed_more_;
    int64_t mixed_ = 0;  // sample frames (a left and a right sample each)
};

}  // namespace platform
