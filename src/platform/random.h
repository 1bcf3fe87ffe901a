// The one seeded random source behind all game randomness, so a seed replays a battle exactly.
#pragma once

#include <cstdint>
#include <random>

namespace platform {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void reseed(uint64_t seed) { engine_.seed(seed); }

    // Uniform integer in [low, high], both ends included. The mapping is our own, not a
    // standard distribution's: those differ between C++ libraries, and a recorded battle must
    // replay the same on every platform (the engine itself is specified exactly).
    int range_inclusive(int low, int high) {
        if (high < low) return low;
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
        // Rejection keeps every value equally likely.
        const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        uint64_t draw = engine_();
        while (draw >= limit) draw = engine_();
        return static_cast<int>(static_cast<int64_t>(low) + static_cast<int64_t>(draw % span));
    }
    // Uniform float in [low, high).
    float range(float low, float high) {
        if (!(high > low)) return low;
        const float unit = static_cast<float>(engine_() >> 40) * (1.0f / 16777216.0f);
        const float v = low + (high - low) * unit;
        return v < high ? v : low;
    }
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 engine_;
};

}  // namespace platform
