// The window front ends' frame pacing and the translation of SDL events into the input model.
#include "app/window_input.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/present/render_device.h"
#include "platform/ui.h"

namespace app {

using namespace platform;

namespace {

// Window coordinates to canvas units, through the output's pixel density and the letterbox.
Vec2 window_to_canvas(const RenderDevice& device, int x, int y) {
    // Both sizes stay 0 if SDL leaves them unset, and the scales below then fall back to 1 instead
    // of dividing by zero.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(device.window(), &ww, &wh);
    // SDL reports the pointer in window units, while the letterbox works in output pixels. With a
    // 1280 wide window and a 2560 wide output, sx is 2, so x = 100 becomes pixel 200.
    const float sx =
        ww > 0 ? static_cast<float>(device.output_width()) / static_cast<float>(ww) : 1.0f;
    const float sy =
        wh > 0 ? static_cast<float>(device.output_height()) / static_cast<float>(wh) : 1.0f;
    return device.letterbox().pixels_to_canvas(
        {static_cast<float>(x) * sx, static_cast<float>(y) * sy});
}

}  // namespace

double now_seconds() {
    // Both counts become doubles before the division, which keeps the fraction of a second. The
    // counter's zero point is arbitrary, so only differences between two calls mean anything.
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

bool handle_event(const SDL_Event& e, Engine& engine, RenderDevice& device) {
    Input& input = engine.input();
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            // SDL sends this for size changes made by the program as well as by the user, so a
            // fullscreen switch that resizes the window is covered too.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) device.refresh_size();
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            // Alt+Return is tested before plain Return, so switching to fullscreen does not also
            // press enter in the game.
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK)
                input.press_back();
            else if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))
                device.toggle_fullscreen();
            else if (key == SDLK_BACKSPACE)
                input.press_backspace();
            else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
                input.press_enter();
            break;
        }
        case SDL_TEXTINPUT:
            // Characters come from text events, not key presses, so keyboard layouts and input
            // methods are respected.
            input.type_text(e.text.text);
            break;
        // Touches arrive as mouse events too (SDL's default), so one pointer serves both.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.press(window_to_canvas(device, e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            input.move(window_to_canvas(device, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.release(window_to_canvas(device, e.button.x, e.button.y));
            break;
        default:
            break;
    }
    return true;
}

void follow_text_focus(Engine& engine) {
    // The wanted state is compared with SDL's own, so repeated calls start or stop text input only
    // when the focus has changed.
    const bool want = engine.ui().focused_field() != nullptr;
    if (want && !SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!want && SDL_IsTextInputActive()) SDL_StopTextInput();
}

}  // namespace app
