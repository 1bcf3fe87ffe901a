// The two ways the game runs: in a desktop window, or headless writing screenshots.
#pragma once

#include "app/options.h"

namespace platform {
class Engine;
}

namespace app {

// Each returns the process exit code. The engine's active scene is already chosen.
int run_window(platform::Engine& engine, const Options& options);
int run_headless(platform::Engine& engine, const Options& options);

}  // namespace app
