// Presses on the menu scene's controls as a player makes them, and waits that read the screen.
#pragma once

#include <functional>
#include <string_view>

namespace platform {
class Engine;
}

namespace bot {

// Presses the shown button at `path` (a path of names from a root, or a bare name): a tap on its
// centre when nothing covers it there, else its click, as a press through an overlay would be.
// False when the button is hidden or takes no presses.
bool press(platform::Engine& engine, std::string_view path);

// Runs 60 Hz frames until `done` holds, at most `seconds` of game time.
bool run_until(platform::Engine& engine, double seconds, const std::function<bool()>& done);

// Goes from a battle's end panel, or from the menu itself, to the menu ready for taps.
bool reach_menu(platform::Engine& engine);

// The menu's start button, then the load of the level it names; false if no level started.
bool start_next_level(platform::Engine& engine);

}  // namespace bot
