// Interface input: hit-testing, clicks on release, drags of scroll views, text fields.
#include <algorithm>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace platform {

namespace {

constexpr float kDragThreshold = 10;  // canvas units a press moves before it becomes a drag

// One shown element with the clip and press permission it inherits from the objects above it.
struct Visit {
    GameObject* object;
    Rect clip;
    bool takes_presses;
};

// The clip and the permission are passed by value, so a change made here reaches this object's
// descendants but not its siblings. An inactive object cuts off its whole subtree, and once a
// group refuses presses nothing below can allow them again.
void walk(GameObject* o, Rect clip, bool takes_presses, std::vector<Visit>& out) {
    if (!o->active_in_hierarchy()) return;
    if (auto* group = o->get_component<CanvasGroup>(); group && !group->blocks_presses)
        takes_presses = false;
    // Recorded before the clip is narrowed, so a scroll view itself is tested against the outer
    // clip and its descendants against the inner one.
    if (o->get_component<RectTransform>()) out.push_back({o, clip, takes_presses});
    // A scroll view shows its content only inside its own rectangle.
    if (o->get_component<ScrollRect>())
        if (auto* r = o->get_component<RectTransform>()) {
            Rect own = r->canvas_rect();
            float x0 = std::max(clip.x, own.x), y0 = std::max(clip.y, own.y);
            float x1 = std::min(clip.x + clip.w, own.x + own.w),
                  y1 = std::min(clip.y + clip.h, own.y + own.h);
            // Rectangles that do not overlap give size 0 instead of a negative one: a clip from 0
            // to 100 and a view from 150 to 250 give x0 = 150, x1 = 100 and width 0.
            clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
    for (GameObject* c : o->children()) walk(c, clip, takes_presses, out);
}

// The shown top-level canvases, appended to `out` in drawing order.
void root_canvases(Scene& scene, std::vector<GameObject*>& out) {
    const auto first = static_cast<std::ptrdiff_t>(out.size());
    // A canvas nested under another is left out, since walking the outer one reaches it; listing
    // it too would visit it twice.
    for (GameObject* o : scene.objects())
        if (o->active_in_hierarchy() && o->get_component<Canvas>() &&
            !(o->parent() && o->parent()->get_component_in_parent<Canvas>()))
            out.push_back(o);
    // A scene has a handful of canvases: a stable insertion sort, which (unlike std::stable_sort
    // and its temporary buffer) allocates nothing in a drawn frame.
    const auto order = [](GameObject* o) { return o->get_component<Canvas>()->sort_order; };
    for (auto i = first + 1; i < static_cast<std::ptrdiff_t>(out.size()); ++i) {
        GameObject* moving = out[static_cast<size_t>(i)];
        auto j = i;
        // The strict comparison leaves canvases of equal sort order in scene order: 2, 1, 1
        // becomes 1, 1, 2 with the two 1s unswapped.
        for (; j > first && order(out[static_cast<size_t>(j - 1)]) > order(moving); --j)
            out[static_cast<size_t>(j)] = out[static_cast<size_t>(j - 1)];
        out[static_cast<size_t>(j)] = moving;
    }
}

// The shown elements under `o`, parents first, as walk() visits them.
void walk_shown(GameObject* o, std::vector<GameObject*>& out) {
    // The tests and the order must match walk(), or presses would land on something other than
    // what is seen on top.
    if (!o->active_in_hierarchy()) return;
    if (o->get_component<RectTransform>()) out.push_back(o);
    for (GameObject* c : o->children()) walk_shown(c, out);
}

// Lists candidates for a press from bottom to top, starting with the whole screen as the clip.
std::vector<Visit> visits(Scene& scene) {
    std::vector<GameObject*> canvases;
    root_canvases(scene, canvases);
    std::vector<Visit> out;
    const Rect screen = scene.engine().screen();
    for (GameObject* c : canvases) walk(c, screen, true, out);
    return out;
}

// The search begins at `o` itself, so a component on the pressed object wins over one on its
// ancestors.
template <class T>
T* in_parents(GameObject* o) {
    for (; o; o = o->parent())
        if (T* t = o->get_component<T>()) return t;
    return nullptr;
}

void send_drag(GameObject* target, void (Behaviour::*step)(const PointerEvent&),
               const PointerEvent& e) {
    // Each behaviour is checked just before its call, so one that an earlier handler has disabled
    // is skipped.
    for (Behaviour* b : target->get_components<Behaviour>())
        if (b->is_active_and_enabled()) (b->*step)(e);
}

}  // namespace

void UiSystem::draw_order(Scene& scene, std::vector<GameObject*>& out) {
    // The canvases go first in `out`, then what each shows; then the canvases are dropped.
    out.clear();
    root_canvases(scene, out);
    // The count is fixed here because the walk appends to the same vector it reads the canvases
    // from.
    const size_t canvases = out.size();
    for (size_t i = 0; i < canvases; ++i) walk_shown(out[i], out);
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(canvases));
}

namespace {

// A rectangle grown about its centre to at least `min` on each side.
Rect touch_rect(const RectTransform& r, float min) {
    // With a minimum of 44, a 60x20 box keeps its width, moves down by 12 and becomes 44 high.
    Rect box = r.canvas_rect();
    if (box.w < min) box = {box.x - (min - box.w) / 2, box.y, min, box.h};
    if (box.h < min) box = {box.x, box.y - (min - box.h) / 2, box.w, min};
    return box;
}

float distance_to_center(const Rect& r, Vec2 p) {
    return (p - Vec2{r.x + r.w / 2, r.y + r.h / 2}).length();
}

}  // namespace

GameObject* UiSystem::hit_test(Scene& scene, Vec2 p, float min_touch) {
    GameObject* hit = nullptr;
    GameObject* near = nullptr;  // the nearest small button drawn over `hit` that the point is near
    float near_distance = 0;
    // Visits come in drawing order, so a later direct hit replaces an earlier one and the last one
    // is on top.
    for (const Visit& v : visits(scene)) {
        if (!v.takes_presses || !v.clip.contains(p)) continue;
        auto* g = v.object->get_component<Graphic>();
        if (!g || !g->raycast_target) continue;
        auto* rect = v.object->get_component<RectTransform>();
        if (rect->contains(p)) {
            hit = v.object;
            near = nullptr;  // drawn over every button found so far
            continue;
        }
        // The grown area is for interactable buttons, and the checks above mean that the button's
        // own object needs a graphic that takes presses.
        auto* b = min_touch > 0 ? v.object->get_component<Button>() : nullptr;
        if (!b || !b->interactable || !touch_rect(*rect, min_touch).contains(p)) continue;
        const float d = distance_to_center(rect->canvas_rect(), p);
        if (!near || d < near_distance) {
            near = v.object;
            near_distance = d;
        }
    }
    // A direct hit on a button or on anything inside one beats a near miss. A plain background
    // under the small button gives way to it.
    if (near && !(hit && in_parents<Button>(hit))) return near;
    return hit;
}

InputField* UiSystem::focused_field() const {
    GameObject* o = focused_field_.get();
    return o ? o->get_component<InputField>() : nullptr;
}

void UiSystem::process(Scene& scene, Input& input, double) {
    Vec2 pos = input.pointer_position();
    if (input.pointer_down_raw()) {
        GameObject* hit = hit_test(scene, pos, min_touch_);
        InputField* field = hit ? in_parents<InputField>(hit) : nullptr;
        // The old field ends its edit before the new one takes focus; pressing the field already
        // in focus does not end its edit.
        if (InputField* old = focused_field(); old && old != field) old->blur();
        focused_field_ = field ? ObjectRef(&field->object()) : ObjectRef();
        if (field) field->focus();
        pressed_.reset();
        drag_target_.reset();
        dragging_ = false;
        if (hit) {
            input.set_taken_by_ui(true);
            // Searching upwards lets a press on a label or icon count for its button. The scroll
            // view is remembered as well, so a press that starts on a button can still become a
            // drag.
            if (Button* b = in_parents<Button>(hit); b && b->interactable) {
                b->pressed_ = true;
                pressed_ = ObjectRef(&b->object());
            }
            if (ScrollRect* s = in_parents<ScrollRect>(hit)) drag_target_ = ObjectRef(&s->object());
        }
        // Makes the movement in the event below zero on the frame of the press.
        last_position_ = pos;
    }

    PointerEvent e{pos, input.press_position(), pos - last_position_};
    // The distance is taken in a straight line from the press: 6 across and 8 up is exactly 10 and
    // starts the drag.
    if (input.pointer_held() && !dragging_ && drag_target_ &&
        (pos - input.press_position()).length() >= kDragThreshold) {
        dragging_ = true;
        if (GameObject* b = pressed_.get()) b->get_component<Button>()->pressed_ = false;
        pressed_.reset();  // a drag is not a click
        send_drag(drag_target_.get(), &Behaviour::on_begin_drag, e);
    }
    // Runs in the starting frame too, after on_begin_drag, because ScrollRect ignores on_drag
    // until its own dragging flag is set.
    if (dragging_ && drag_target_ && !(pos == last_position_))
        send_drag(drag_target_.get(), &Behaviour::on_drag, e);

    if (input.pointer_up()) {
        if (dragging_ && drag_target_) {
            send_drag(drag_target_.get(), &Behaviour::on_end_drag, e);
        } else if (GameObject* o = pressed_.get()) {
            auto* b = o->get_component<Button>();
            // Cleared before click() so that listeners see the button already released.
            b->pressed_ = false;
            // Sliding off the button before release cancels the click. The area is grown by the
            // same minimum as in hit_test(), so a press accepted just outside a small button can
            // also click it.
            if (touch_rect(*o->get_component<RectTransform>(), min_touch_).contains(pos))
                b->click();
        }
        // Looked up again because click() has run listeners that may have changed the scene.
        if (GameObject* o = pressed_.get())
            if (auto* b = o->get_component<Button>()) b->pressed_ = false;
        pressed_.reset();
        drag_target_.reset();
        dragging_ = false;
    }
    last_position_ = pos;

    // Comes after the press handling, so a field focused in this frame already takes this frame's
    // text. Enter leaves the reference in place, but edit() ignores the field until it is focused
    // again.
    if (InputField* f = focused_field())
        if (!input.typed_text().empty() || input.backspaces() || input.enter_pressed())
            f->edit(input.typed_text(), input.backspaces(), input.enter_pressed());
}

}  // namespace platform
