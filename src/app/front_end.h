// The two ways the game runs: in a desktop window, or headless writing screenshots.
#pragma once

#include <string>

#include "app/options.h"

namespace platform {
class Engine;
}

namespace app {

// Each returns the process exit code. The engine's active scene is already chosen.
int run_window(platform::Engine& engine, const Options& options);
int run_headless(platform::Engine& engine, const Options& options);

// A message for the player before any scene runs: on the error output, and in a plain window
// message too unless headless.
void show_plain_message(const std::string& text, bool headless);

}  // namespace app
