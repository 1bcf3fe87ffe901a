// The input model: pointer, back key and typed text, scripted or from a device.
#include "platform/input.h"

namespace platform {

// Events build up state that the frame reads until end_frame clears its one-frame part. The held
// flag and positions carry over. An observer, when set, runs first and may replace a pointer
// position or drop the event, leaving the state untouched.
void Input::press(Vec2 canvas) {
    if (observer_) {
        const std::optional<Vec2> seen = observer_(InputAction::press, canvas);
        if (!seen) return;
        canvas = *seen;
    }
    previous_position_ = position_;
    position_ = canvas;
    press_position_ = canvas;
    down_ = true;
    held_ = true;
}

void Input::move(Vec2 canvas) {
    // Moves without a held press bypass the observer, so it cannot drop them.
    if (observer_ && held_) {
        const std::optional<Vec2> seen = observer_(InputAction::move, canvas);
        if (!seen) return;
        canvas = *seen;
    }
    position_ = canvas;
}

void Input::release(Vec2 canvas) {
    if (observer_) {
        const std::optional<Vec2> seen = observer_(InputAction::release, canvas);
        if (!seen) return;
        canvas = *seen;
    }
    position_ = canvas;
    up_ = true;
    held_ = false;
}

void Input::press_back() {
    if (observer_ && !observer_(InputAction::back, position_)) return;
    back_ = true;
}

void Input::end_frame() {
    // Without this, frame_delta would repeat the old movement in a frame with no events.
    previous_position_ = position_;
    down_ = false;
    up_ = false;
    back_ = false;
    enter_ = false;
    taken_by_ui_ = false;
    backspaces_ = 0;
    typed_.clear();
}

}  // namespace platform
