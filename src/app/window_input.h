// What the window front ends share: the clock they pace frames by, and how window events reach
// the engine (keys, text, the pointer through the letterbox, the on-screen keyboard).
#pragma once

#include <SDL.h>

namespace platform {
class Engine;
class RenderDevice;
}  // namespace platform

namespace app {

double now_seconds();
// Feeds one window event to the engine; false when the window asks to close.
bool handle_event(const SDL_Event& e, platform::Engine& engine, platform::RenderDevice& device);
// The on-screen keyboard of a phone shows only while a text field has the focus.
void follow_text_focus(platform::Engine& engine);

}  // namespace app
