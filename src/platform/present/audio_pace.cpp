// The sound device's clock: how much it has mixed, and waiting for it.
#include "platform/present/audio_pace.h"

#include <SDL_mixer.h>

#include <chrono>
#include <cmath>

namespace platform {

AudioPace::AudioPace(int frequency) : frequency_(frequency) {
    Mix_SetPostMix(&AudioPace::after_mix, this);
}

AudioPace::~AudioPace() {
    // SDL_mixer takes the device's lock here, so no mix is left inside the hook afterwards.
    Mix_SetPostMix(nullptr, nullptr);
}

void AudioPace::after_mix(void* self, uint8_t*, int bytes) {
    auto& me = *static_cast<AudioPace*>(self);
    {
        std::lock_guard lock(me.mutex_);
        me.mixed_ += bytes / static_cast<int>(2 * sizeof(int16_t));
    }
    me.mixed_more_.notify_all();
}

bool AudioPace::wait_until(double seconds) {
    const auto frames = static_cast<int64_t>(std::llround(seconds * frequency_));
    std::unique_lock lock(mutex_);
    return mixed_more_.wait_for(lock, std::chrono::seconds(1), [&] { return mixed_ >= frames; });
}

double AudioPace::mixed_seconds() const {
    std::lock_guard lock(mutex_);
    return static_cast<double>(mixed_) / frequency_;
}

}  // namespace platform
