// The interface widgets model: layout, state and events, drawn by the presentation layer.
//
// Layout is in canvas units of a 1920x1080 reference screen, origin bottom-left, y up.
// A rectangle sits inside its parent's: anchors pick a point or span of the parent, the
// anchored position places the pivot relative to it, the size delta adds to the span.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/component.h"
#include "platform/input.h"
#include "platform/math.h"

namespace platform {

inline constexpr Vec2 kCanvasSize{1920, 1080};

// Listeners added by scene wiring and by code; invoked in the order they were added.
template <class... Args>
class Event {
  public:
    void add_listener(std::function<void(Args...)> fn) { listeners_.push_back(std::move(fn)); }
    void remove_all_listeners() { listeners_.clear(); }
    size_t listener_count() const { return listeners_.size(); }
    void invoke(Args... args) const {
        auto copy = listeners_;  // a listener may add or remove listeners
        for (auto& fn : copy) fn(args...);
    }

  private:
    std::vector<std::function<void(Args...)>> listeners_;
};

// 2D affine used for interface placement: uniform translation plus per-axis scale.
struct UiTransform {
    Vec2 scale{1, 1};
    Vec2 offset{};
    Vec2 apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
    UiTransform then(const UiTransform& inner) const {
        return {{scale.x * inner.scale.x, scale.y * inner.scale.y}, apply(inner.offset)};
    }
};

class RectTransform : public ComponentOf<RectTransform> {
  public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position{};
    Vec2 size_delta{100, 100};

    // The rectangle in its parent's space, before this object's own scale.
    Rect rect_in_parent() const;
    // Size of the rectangle in its own units.
    Vec2 size() const;
    // Maps this rectangle's own units to canvas units, with every scale on the way.
    UiTransform to_canvas() const;
    // The rectangle on the canvas (scales applied).
    Rect canvas_rect() const;
    Vec2 canvas_center() const;
    bool contains(Vec2 canvas_point) const { return canvas_rect().contains(canvas_point); }

    void set_anchored_x(float x) { anchored_position.x = x; }
    void set_anchored_y(float y) { anchored_position.y = y; }
    // Anchors and size for a fixed-size box at a point of the parent.
    void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot_ = {0.5f, 0.5f});
    // Anchors that fill the parent, inset by a margin.
    void stretch(float margin = 0);

  private:
    const RectTransform* parent_rect() const;
    Rect parent_local_rect() const;
};

// The root of an interface tree.
class Canvas : public ComponentOf<Canvas> {
  public:
    int sort_order = 0;
};

// Multiplies the opacity of a subtree and can stop it from taking presses.
class CanvasGroup : public ComponentOf<CanvasGroup> {
  public:
    float alpha = 1;
    bool blocks_presses = true;
};

class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycast_target = true;  // takes presses, blocking what lies beneath
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public ComponentOf<Image, Graphic> {
  public:
    std::string sprite;  // asset path under assets/; empty draws a flat colour
    FillMethod fill_method = FillMethod::None;
    int fill_origin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 top
    bool preserve_aspect = false;
    // A background for a screen of any shape, at the picture's own proportions: on a wider
    // rectangle it fills the width and is cropped evenly above and below; on a taller one it
    // spans the width at the height of its rectangle's pivot (0 bottom, 0.5 middle) and its
    // first and last rows go on upwards and downwards.
    bool cover = false;

    float fill_amount() const { return fill_amount_; }
    void set_fill_amount(float amount) {
        fill_amount_ = amount < 0 ? 0 : (amount > 1 ? 1 : amount);
    }

  private:
    float fill_amount_ = 1;
};

enum class TextAlign { Right, Center, Left };
enum class TextVAlign { Top, Middle, Bottom };

class Text : public ComponentOf<Text, Graphic> {
  public:
    Text() { raycast_target = false; }
    std::string text;  // UTF-8; Persian is shaped right to left when drawn
    float font_size = 40;
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool wrap = true;
    bool bold = false;
    float line_spacing = 1.2f;
};

class Button : public ComponentOf<Button> {
  public:
    bool interactable = true;
    Event<> on_click;
    Color pressed_tint{0.8f, 0.8f, 0.8f, 1};
    Color disabled_tint{0.6f, 0.6f, 0.6f, 0.6f};
    // Runs the click listeners when the button can take clicks now.
    bool click();
    bool is_pressed() const { return pressed_; }

  private:
    friend class UiSystem;
    bool pressed_ = false;
};

// The tint the nearest button at or above `o` gives it: the button's image and everything drawn
// on it (its label, its icons) look waiting while it is not interactable and pressed while held.
// White without a button.
Color button_tint(const GameObject& o);

class Slider : public ComponentOf<Slider> {
  public:
    bool interactable = false;
    bool whole_numbers = false;
    Event<float> on_value_changed;
    ObjectRef fill_rect;  // stretched from the left to the value's share
    // A slider on a world object (not on a canvas) is drawn by the world drawer as a bar above
    // its object while its value is between its bounds: a health bar shown only while hurt.
    Color bar_color{0.35f, 0.85f, 0.3f, 1};
    Vec2 bar_size{1.5f, 0.22f};  // world units

    float min_value() const { return min_; }
    float max_value() const { return max_; }
    float value() const { return value_; }
    void set_min(float v);
    void set_max(float v);
    void set_value(float v);
    float normalized_value() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0; }

  private:
    void clamp();
    float min_ = 0, max_ = 1, value_ = 0;
};

class InputField : public ComponentOf<InputField> {
  public:
    bool interactable = true;
    int character_limit = 0;  // 0: no limit; counted in code points
    Ref<Text> text_component;
    Ref<Text> placeholder;
    Event<const std::string&> on_value_changed;
    Event<const std::string&> on_end_edit;

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    bool focused() const { return focused_; }
    void focus();
    void blur();
    // Applies typed text, backspaces and enter from the input model.
    void edit(const std::string& typed, int backspaces, bool enter);

  private:
    void refresh_labels();
    std::string text_;
    bool focused_ = false;
};

// A scrolling area: dragging moves `content` inside the view; it glides on when released.
class ScrollRect : public ComponentOf<ScrollRect, Behaviour> {
  public:
    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float deceleration_rate = 0.135f;  // share of the velocity kept after one second
    bool clamp_to_bounds = true;
    Vec2 velocity{};

    bool dragging() const { return dragging_; }
    void on_begin_drag(const PointerEvent& e) override;
    void on_drag(const PointerEvent& e) override;
    void on_end_drag(const PointerEvent& e) override;
    void awake() override;
    void tick(float dt, float unscaled_dt) override;
    // Content position with the clamp to the view applied.
    void set_content_position(Vec2 position);

  private:
    Vec2 clamped(Vec2 position) const;
    bool dragging_ = false;
    Vec2 drag_start_content_{};
    Vec2 last_drag_position_{};
    double last_drag_time_ = 0;
};

// An animation controller: named triggers start short clips of scale and opacity keys.
struct AnimatorKey {
    float time = 0;
    Vec3 scale{1, 1, 1};
    float alpha = 1;
};
struct AnimatorClip {
    std::string trigger;
    std::vector<AnimatorKey> keys;  // time-ordered; the last key's time is the clip's length
    bool hide_at_end = false;
};

class Animator : public ComponentOf<Animator> {
  public:
    std::vector<AnimatorClip> clips;
    bool use_unscaled_time = false;

    void set_trigger(const std::string& trigger);
    const std::vector<std::string>& fired_triggers() const { return fired_; }
    const std::string& playing() const { return playing_; }
    float clip_time() const { return time_; }
    void on_attach() override;
    void tick(float dt, float unscaled_dt) override;

  private:
    void apply(const AnimatorClip& clip, float t);
    std::vector<std::string> fired_;
    std::string playing_;
    float time_ = 0;
};

// Finds what a press hits and turns presses, releases and drags into interface events.
class UiSystem {
  public:
    // The top-most shown element under a canvas point that takes presses, or null. With a
    // `min_touch` size (canvas units), a button smaller than that also takes a press within that
    // size around its centre, unless the point is on another button or on something drawn
    // over it; the nearest such button takes it.
    static GameObject* hit_test(Scene& scene, Vec2 canvas_point, float min_touch = 0);
    // The smallest size a finger's target may have on this screen (0: as drawn); a phone's front
    // end sets it from the screen's pixel size.
    void set_min_touch(float canvas_units) { min_touch_ = canvas_units; }
    // Every shown canvas element in drawing order (canvases by sort order, parents first),
    // into `out`; its buffer is kept, so a caller that keeps `out` draws without allocating.
    static void draw_order(Scene& scene, std::vector<GameObject*>& out);
    // Runs one frame of interface input; marks the press as taken when it hit the interface.
    void process(Scene& scene, Input& input, double unscaled_time);
    void reset() { *this = UiSystem(); }
    InputField* focused_field() const;

  private:
    ObjectRef pressed_;
    ObjectRef drag_target_;
    ObjectRef focused_field_;
    float min_touch_ = 0;
    bool dragging_ = false;
    Vec2 last_position_{};
};

}  // namespace platform
