// Where the campaign's levels end in the build list: the menu is scene 0, the levels follow
// from 1, and the daily challenge's scene ("Daily"), when the build has one, comes after them.
#pragma once

#include <optional>

#include "platform/engine.h"

namespace progress {

inline constexpr const char* kDailySceneName = "Daily";

// The build index of the last campaign level.
inline int last_level_scene(const platform::Engine& engine) {
    const std::optional<int> daily = engine.scene_index(kDailySceneName);
    return (daily ? *daily : engine.scene_count()) - 1;
}

}  // namespace progress
