// Interface widgets: layout, state and events.
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/portable_math.h"
#include "platform/scene.h"

namespace platform {

// --- layout ---

const RectTransform* RectTransform::parent_rect() const {
    GameObject* p = object().parent();
    return p ? p->get_component<RectTransform>() : nullptr;
}

// Gives the parent's rectangle in the parent's own units, whose origin is its pivot. A 200x100
// parent with pivot (0.5, 0.5) gives {-100, -50, 200, 100}.
Rect RectTransform::parent_local_rect() const {
    const RectTransform* p = parent_rect();
    if (!p)
        return attached() ? object().engine().screen() : Rect{0, 0, kCanvasSize.x, kCanvasSize.y};
    Vec2 s = p->size();
    return {-p->pivot.x * s.x, -p->pivot.y * s.y, s.x, s.y};
}

// Asks the parent for its size in turn, so the call climbs the whole chain of rectangles. With
// anchors 0 and 1 in a 400 wide parent and a size delta of -20 the width is 380; with equal
// anchors the size delta is the whole size.
Vec2 RectTransform::size() const {
    Rect pr = parent_local_rect();
    return {(anchor_max.x - anchor_min.x) * pr.w + size_delta.x,
            (anchor_max.y - anchor_min.y) * pr.h + size_delta.y};
}

Rect RectTransform::rect_in_parent() const {
    Rect pr = parent_local_rect();
    Vec2 amin{pr.x + anchor_min.x * pr.w, pr.y + anchor_min.y * pr.h};
    Vec2 amax{pr.x + anchor_max.x * pr.w, pr.y + anchor_max.y * pr.h};
    Vec2 s = size();
    // The pivot fraction picks a point between the two anchors, and the anchored position shifts
    // it. In a 200 wide parent with a centred pivot, anchors 0 and 1 lie at -100 and 100; pivot
    // 0.5, position 10 and size delta -20 put the pivot at 10 and the left edge at 10 - 90 = -80.
    Vec2 pivot_pos{lerp(amin.x, amax.x, pivot.x) + anchored_position.x,
                   lerp(amin.y, amax.y, pivot.y) + anchored_position.y};
    return {pivot_pos.x - pivot.x * s.x, pivot_pos.y - pivot.y * s.y, s.x, s.y};
}

// Own units have the pivot at the origin; the object's scale applies around the pivot.
UiTransform RectTransform::to_canvas() const {
    Rect r = rect_in_parent();
    Vec2 pivot_pos{r.x + pivot.x * r.w, r.y + pivot.y * r.h};
    Vec3 s = object().local_scale();
    UiTransform local{{s.x, s.y}, pivot_pos};
    const RectTransform* p = parent_rect();
    if (!p) {
        // A canvas root without a parent rectangle is laid out on the whole canvas.
        return local;
    }
    // The parent's map is applied after the local one, so its scale also stretches the local
    // offset. Parent scale 2 and offset 100 over local scale 0.5 and offset 10 give scale 1 and
    // offset 120.
    return p->to_canvas().then(local);
}

Rect RectTransform::canvas_rect() const {
    Vec2 s = size();
    UiTransform t = to_canvas();
    Vec2 a = t.apply({-pivot.x * s.x, -pivot.y * s.y});
    Vec2 b = t.apply({(1 - pivot.x) * s.x, (1 - pivot.y) * s.y});
    // A negative scale swaps the two corners; taking the minimum and the absolute difference keeps
    // width and height from going negative.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Vec2 RectTransform::canvas_center() const {
    Rect r = canvas_rect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size_, Vec2 pivot_) {
    // Equal anchors span nothing, so the size delta below is the full size and a change of the
    // parent's size moves the box without resizing it.
    anchor_min = anchor_max = anchor;
    anchored_position = position;
    size_delta = size_;
    pivot = pivot_;
}

void RectTransform::stretch(float margin) {
    anchor_min = {0, 0};
    anchor_max = {1, 1};
    anchored_position = {0, 0};
    size_delta = {-2 * margin, -2 * margin};
}

// --- widgets ---

Color button_tint(const GameObject& o) {
    // The nearest button decides alone, even when it gives white; buttons further up are not
    // asked. Not being interactable outranks being pressed.
    for (const GameObject* p = &o; p; p = p->parent()) {
        const auto* button = p->get_component<Button>();
        if (!button) continue;
        if (!button->interactable) return button->disabled_tint;
        if (button->is_pressed()) return button->pressed_tint;
        return Color::white();
    }
    return Color::white();
}

bool Button::click() {
    if (!interactable || !object().active_in_hierarchy()) return false;
    on_click.invoke();
    return true;
}

void Slider::clamp() {
    // std::clamp needs its lower bound not to exceed the upper one, so the maximum gives way: a
    // minimum of 5 over a maximum of 1 leaves both at 5.
    if (max_ < min_) max_ = min_;
    float v = std::clamp(value_, min_, max_);
    if (whole_numbers) v = std::round(v);
    value_ = v;
}

void Slider::set_min(float v) {
    min_ = v;
    clamp();
}

void Slider::set_max(float v) {
    max_ = v;
    clamp();
}

void Slider::set_value(float v) {
    float before = value_;
    value_ = v;
    clamp();
    if (GameObject* fill = fill_rect.get())
        if (auto* r = fill->get_component<RectTransform>()) {
            r->anchor_min = {0, 0};
            // With a zero size delta the anchors alone set the width: value 3 between 2 and 6
            // fills a quarter of the parent.
            r->anchor_max = {normalized_value(), 1};
            r->size_delta = {0, 0};
            r->anchored_position = {0, 0};
        }
    // Compared after clamping, so setting 3 on a slider already at its maximum of 1 stays silent.
    if (value_ != before) on_value_changed.invoke(value_);
}

// Counts UTF-8 characters by skipping continuation bytes, whose top bits are 10; a two-byte letter
// counts once.
static size_t code_points(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void InputField::set_text(std::string text) {
    if (character_limit > 0) {
        // Cut at a code-point boundary.
        size_t n = 0, i = 0;
        // The counter advances on lead bytes alone, and the loop stops at the lead byte of the
        // first character over the limit. With limit 2, "abc" stops at i = 2; a shorter text runs
        // to its end and is kept whole.
        for (; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 &&
                n++ == static_cast<size_t>(character_limit))
                break;
        }
        text.resize(i);
    }
    bool changed = text != text_;
    text_ = std::move(text);
    // Labels are updated before the event, so listeners find them already showing the new text.
    refresh_labels();
    if (changed) on_value_changed.invoke(text_);
}

void InputField::focus() {
    if (interactable) focused_ = true;
}

void InputField::blur() {
    if (!focused_) return;
    // Cleared before the event, so a listener that calls blur() again returns at once and the edit
    // ends once.
    focused_ = false;
    on_end_edit.invoke(text_);
}

void InputField::edit(const std::string& typed, int backspaces, bool enter) {
    if (!focused_) return;
    // Works on a copy, so backspaces and typed text together raise at most one change event.
    std::string t = text_;
    for (int i = 0; i < backspaces && !t.empty(); ++i) {
        size_t end = t.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) --end;
        t.resize(end);
    }
    for (unsigned char c : typed)
        if (c < 0x20 && c != '\t') return;  // control characters never enter a field
    // Typed text that would pass the limit is dropped whole, not cut: with limit 5 and 4
    // characters present, typing 2 adds none.
    if (character_limit <= 0 ||
        code_points(t) + code_points(typed) <= static_cast<size_t>(character_limit))
        t += typed;
    if (t != text_) set_text(std::move(t));
    // Comes after set_text() so that on_end_edit receives the edited text.
    if (enter) blur();
}

void InputField::refresh_labels() {
    if (Text* t = text_component.get()) t->text = text_;
    if (Text* p = placeholder.get()) p->object().set_active(text_.empty());
}

// --- scroll views ---

void ScrollRect::awake() {
    scene().register_ticking(this);
}

Vec2 ScrollRect::clamped(Vec2 position) const {
    RectTransform* c = content.get();
    auto* view = object().get_component<RectTransform>();
    if (!clamp_to_bounds || !c || !view) return position;
    Vec2 cs = c->size(), vs = view->size();
    // Content larger than the view may move until its edge meets the view's edge.
    auto limit = [](float pos, float content_size, float view_size, float pivot) {
        // Content 1000 and view 400 leave a slack of 600: pivot 0.5 allows -300 to 300, pivot 0
        // allows -600 to 0. Content smaller than the view has no slack and is held at 0.
        float slack = std::max(0.0f, content_size - view_size);
        float hi = pivot * slack, lo = hi - slack;
        return std::clamp(pos, lo, hi);
    };
    return {limit(position.x, cs.x, vs.x, c->pivot.x), limit(position.y, cs.y, vs.y, c->pivot.y)};
}

void ScrollRect::set_content_position(Vec2 position) {
    if (RectTransform* c = content.get()) c->anchored_position = clamped(position);
}

void ScrollRect::on_begin_drag(const PointerEvent& e) {
    RectTransform* c = content.get();
    if (!c) return;
    dragging_ = true;
    // A new drag stops any glide still running.
    velocity = {};
    drag_start_content_ = c->anchored_position;
    last_drag_position_ = e.press_position;
    last_drag_time_ = engine().clock().unscaled_time();
}

void ScrollRect::on_drag(const PointerEvent& e) {
    RectTransform* c = content.get();
    if (!c || !dragging_) return;
    // Measured from the press, not from the last event, so a pointer that overshoots the edge must
    // come back as far before the content moves again.
    Vec2 moved = e.position - e.press_position;
    Vec2 target = drag_start_content_;
    if (horizontal) target.x += moved.x;
    if (vertical) target.y += moved.y;
    Vec2 before = c->anchored_position;
    set_content_position(target);
    double now = engine().clock().unscaled_time();
    double dt = now - last_drag_time_;
    if (dt > 0) {
        // Uses the movement left after clamping, averaged with the previous velocity: 10 units in
        // 0.02 s from rest is 500 per second, stored as 250. Pushing against an edge thus halves
        // it at each step.
        Vec2 v = (c->anchored_position - before) * static_cast<float>(1.0 / dt);
        velocity = {lerp(velocity.x, v.x, 0.5f), lerp(velocity.y, v.y, 0.5f)};
    }
    last_drag_time_ = now;
    last_drag_position_ = e.position;
}

void ScrollRect::on_end_drag(const PointerEvent&) {
    dragging_ = false;
}

void ScrollRect::tick(float, float unscaled_dt) {
    RectTransform* c = content.get();
    if (!c || dragging_ || !inertia) return;
    if (!horizontal) velocity.x = 0;
    if (!vertical) velocity.y = 0;
    if (std::abs(velocity.x) < 1 && std::abs(velocity.y) < 1) {
        velocity = {};
        return;
    }
    // A power of the elapsed time makes the slowdown independent of the frame rate: at 0.135, half
    // a second keeps about 0.367, and two such halves keep 0.135.
    float keep = portable::pow(deceleration_rate, unscaled_dt);
    velocity = velocity * keep;
    Vec2 before = c->anchored_position;
    set_content_position(before + velocity * unscaled_dt);
    Vec2 after = c->anchored_position;
    // An axis that did not move has met its bound, so it stops while the other may glide on.
    if (after.x == before.x) velocity.x = 0;
    if (after.y == before.y) velocity.y = 0;
}

// --- animation controllers ---

void Animator::on_attach() {
    if (!object().is_template()) scene().register_ticking(this);
}

// Records the trigger even if no clip has it, in which case the clip now playing carries on. The
// first matching clip starts over from time 0, and its first pose is applied at once rather than
// on the next tick.
void Animator::set_trigger(const std::string& trigger) {
    fired_.push_back(trigger);
    for (const AnimatorClip& clip : clips)
        if (clip.trigger == trigger) {
            playing_ = trigger;
            time_ = 0;
            apply(clip, 0);
            return;
        }
}

void Animator::apply(const AnimatorClip& clip, float t) {
    if (clip.keys.empty()) return;
    const AnimatorKey* a = &clip.keys.front();
    const AnimatorKey* b = a;
    // Ends with `a` as the last key before t and `b` as the first at or after it. For keys at 0,
    // 0.2 and 0.5, t = 0.3 blends the last two by a third. Outside the keys both point to the same
    // end key, and the zero span selects it whole.
    for (const AnimatorKey& k : clip.keys) {
        b = &k;
        if (k.time >= t) break;
        a = &k;
    }
    float span = b->time - a->time;
    float u = span > 0 ? std::clamp((t - a->time) / span, 0.0f, 1.0f) : 1.0f;
    object().set_local_scale(lerp(a->scale, b->scale, u));
    if (auto* g = object().get_component<CanvasGroup>()) g->alpha = lerp(a->alpha, b->alpha, u);
}

void Animator::tick(float dt, float unscaled_dt) {
    if (playing_.empty()) return;
    for (const AnimatorClip& clip : clips) {
        if (clip.trigger != playing_) continue;
        time_ += use_unscaled_time ? unscaled_dt : dt;
        float length = clip.keys.empty() ? 0 : clip.keys.back().time;
        // Capped at the clip's length so the final pose is exactly the last key, however long the
        // frame was.
        apply(clip, std::min(time_, length));
        if (time_ >= length) {
            playing_.clear();
            if (clip.hide_at_end) object().set_active(false);
        }
        return;
    }
}

}  // namespace platform
