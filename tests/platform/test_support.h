// Shared fixtures for engine tests: an engine with a quiet log and a one-scene build list.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine.h"

namespace platform::testing {

inline EngineConfig quiet_config(uint64_t seed = 1) {
    EngineConfig c;
    c.seed = seed;
    c.log_to_stderr = false;
    return c;
}

// An engine whose scene 0 is built by `build`, loaded at once.
inline std::unique_ptr<Engine> engine_with_scene(std::function<void(Scene&)> build,
                                                 uint64_t seed = 1) {
    auto engine = std::make_unique<Engine>(quiet_config(seed));
    engine->add_scene("Test", std::move(build));
    engine->load_scene(0);
    return engine;
}

}  // namespace platform::testing
