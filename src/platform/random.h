// The one seeded random source behind all game randomness, so a seed replays a battle exactly.
#pragma once

#include <cstdint>
#include <random>

namespace platform {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void reseed(uint64_t seed) { engine_.seed(seed); }

    // Uniform integer in [low, high], both ends included.
    int range_inclusive(int low, int high) {
        if (high < low) return low;
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    // Uniform float in [low, high).
    float range(float low, float high) {
        if (!(high > low)) return low;
        return std::uniform_real_distribution<float>(low, high)(engine_);
    }
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 engine_;
};

}  // namespace platform
