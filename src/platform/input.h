// The input model: the primary pointer, the back key and typed text, from a device or a script.
//
// Positions are in canvas units: the 1920x1080 reference screen, origin bottom-left, y up.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/math.h"

namespace platform {

// What a recorder sees: every press, release and back press, and the moves of a held pointer.
enum class InputAction { press, move, release, back };
// Called before the event is applied; the position it returns is the one the game uses, and
// none drops the event (a battle played back from its record takes no other input).
using InputObserver = std::function<std::optional<Vec2>(InputAction, Vec2)>;

struct PointerEvent {
    Vec2 position{};        // canvas units
    Vec2 press_position{};  // where the press began
    Vec2 delta{};           // movement since the previous event
};

class Input {
  public:
    // Fed by the window front end or by scripted taps, before the frame runs.
    void press(Vec2 canvas);
    void move(Vec2 canvas);
    void release(Vec2 canvas);
    void press_back();
    void type_text(const std::string& utf8) { typed_ += utf8; }
    void press_backspace() { ++backspaces_; }
    void press_enter() { enter_ = true; }

    // Queries for the frame.
    // The primary button went down this frame and no interface element took the press.
    bool pointer_down() const { return down_ && !taken_by_ui_; }
    bool pointer_down_raw() const { return down_; }
    bool pointer_up() const { return up_; }
    bool pointer_held() const { return held_; }
    Vec2 pointer_position() const { return position_; }
    Vec2 press_position() const { return press_position_; }
    Vec2 frame_delta() const { return position_ - previous_position_; }
    bool back_pressed() const { return back_; }
    const std::string& typed_text() const { return typed_; }
    int backspaces() const { return backspaces_; }
    bool enter_pressed() const { return enter_; }

    bool taken_by_ui() const { return taken_by_ui_; }
    void set_taken_by_ui(bool taken) { taken_by_ui_ = taken; }

    void set_observer(InputObserver observer) { observer_ = std::move(observer); }

    // Clears the one-frame flags; called by the engine at the end of each frame.
    void end_frame();

  private:
    Vec2 position_{};
    Vec2 previous_position_{};
    Vec2 press_position_{};
    bool down_ = false;
    bool up_ = false;
    bool held_ = false;
    bool back_ = false;
    bool enter_ = false;
    bool taken_by_ui_ = false;
    int backspaces_ = 0;
    std::string typed_;
    InputObserver observer_;
};

}  // namespace platform
