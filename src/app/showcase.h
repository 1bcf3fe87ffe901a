// The showcase scene: one of everything the presentation layer draws, for looking at and for
// the pixel tests (a sprite, animated rigs, particle effects, every widget, Persian text).
#pragma once

#include <string_view>

namespace platform {
class Engine;
class Scene;
}  // namespace platform

namespace app {

inline constexpr std::string_view kShowcaseScene = "showcase";

// Builds the showcase into an empty scene.
void build_showcase(platform::Scene& scene);
// Adds the showcase to the engine's build list; returns its index.
int add_showcase_scene(platform::Engine& engine);

}  // namespace app
