// The command line of the game.
//
//   dezhban [--headless] [--screenshot-at SECONDS=FILE]... [--data-dir DIR] [--scene NAME|INDEX]
//           [--size WIDTHxHEIGHT] [--software] [--fullscreen] [--seconds SECONDS] [--seed N]
//           [--draw-every-frame] [--help] [--version]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/result.h"

namespace app {

struct Screenshot {
    double at = 0;  // seconds of game time since the scene loaded
    std::string file;
};

struct Options {
    bool headless = false;
    std::vector<Screenshot> screenshots;  // sorted by time
    std::string data_dir;
    std::string scene;  // empty: scene 0
    int width = 1920;
    int height = 1080;
    bool software = false;
    bool draw_every_frame = false;  // headless: draw each frame as the window does (for timing)
    bool fullscreen = false;
    std::optional<double> seconds;  // stop after this long (headless: default, the last screenshot)
    uint64_t seed = 0;              // 0: a seed from the clock
    bool help = false;
    bool version = false;
};

// The options, or the error (non-empty) that says what was not understood.
using ParseResult = platform::Result<Options>;

ParseResult parse_options(const std::vector<std::string>& args);
std::string usage();
// "dezhban 1.2.3": the name and the version this build was made as.
std::string version_line();

}  // namespace app
