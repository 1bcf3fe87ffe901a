// The HUD's boss bar: its name, its smoothly draining fill and trail, and its phase marks.
#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "units/enemy_boss.h"

namespace units {

using platform::GameObject;

namespace {

// Closer than this, a drain is done: the bar shows the health itself.
constexpr float kSettled = 0.001f;

platform::Image* image_of(const platform::ObjectRef& ref) {
    GameObject* o = ref.get();
    return o ? o->get_component<platform::Image>() : nullptr;
}

// `from` moved towards `to` by the share `rate` of the gap each second, for `dt` seconds.
float ease_towards(float from, float to, float rate, float dt) {
    const float moved = to + (from - to) * std::exp(-rate * dt);
    return std::abs(moved - to) < kSettled ? to : moved;
}

}  // namespace

void boss_bar::show(const std::string& name, float share, const std::vector<float>& thresholds,
                    int32_t phases_begun, bool shielded) {
    if (GameObject* p = panel.get(); p && !p->active_self()) {
        // A boss newly on the field: the bar starts full, as the boss does.
        shown_ = trail_ = 1;
        trail_wait_ = 0;
        p->set_active(true);
    }
    if (thresholds != thresholds_) place_marks(thresholds);
    if (phases_begun != lit_) light_marks(phases_begun);
    // A blow starts the trail's wait only when the trail has caught up, so under a hail of blows
    // it keeps following instead of standing at the health of the first.
    if (share < target_ && trail_ - shown_ < kSettled) trail_wait_ = trail_pause;
    target_ = std::clamp(share, 0.0f, 1.0f);
    if (target_ > shown_) shown_ = target_;  // healing shows at once; only losses drain
    if (shown_ > trail_) trail_ = shown_;
    if (GameObject* t = title.get())
        if (auto* text = t->get_component<platform::Text>(); text && text->text != name)
            text->text = name;
    if (GameObject* w = ward.get(); w && w->active_self() != shielded) w->set_active(shielded);
    draw_shares();
}

void boss_bar::hide() {
    if (GameObject* p = panel.get(); p && p->active_self()) p->set_active(false);
}

void boss_bar::update() {
    GameObject* p = panel.get();
    if (!p || !p->active_self()) return;
    const float dt = delta_time();
    shown_ = ease_towards(shown_, target_, drain_rate, dt);
    if (trail_wait_ > 0)
        trail_wait_ -= dt;
    else
        trail_ = ease_towards(trail_, shown_, trail_rate, dt);
    draw_shares();
}

void boss_bar::draw_shares() {
    if (platform::Image* f = image_of(fill)) f->set_fill_amount(shown_);
    if (platform::Image* t = image_of(trail)) t->set_fill_amount(trail_);
}

void boss_bar::place_marks(const std::vector<float>& thresholds) {
    for (const platform::ObjectRef& m : marks_) scene().destroy(m);
    marks_.clear();
    thresholds_ = thresholds;
    lit_ = -1;
    GameObject* prototype = mark.get();
    if (!prototype) return;
    if (mark_sprite_.empty())
        if (auto* image = prototype->get_component<platform::Image>()) mark_sprite_ = image->sprite;
    for (float share : thresholds) {
        GameObject& m =
            scene().instantiate(*prototype, prototype->local_position(), prototype->parent());
        m.set_local_position(prototype->local_position());
        // The fill drains from the left end towards the right, so a phase that begins at a
        // share of the health stands that share of the track from the right end.
        if (auto* rect = m.get_component<platform::RectTransform>()) {
            const float from_left = 1 - std::clamp(share, 0.0f, 1.0f);
            rect->anchor_min.x = rect->anchor_max.x = from_left;
            rect->anchored_position.x = 0;
        }
        m.set_active(true);
        marks_.push_back(m.ref());
    }
}

void boss_bar::light_marks(int32_t phases_begun) {
    lit_ = phases_begun;
    for (size_t i = 0; i < marks_.size(); ++i)
        if (platform::Image* image = image_of(marks_[i]))
            image->sprite = static_cast<int32_t>(i) < phases_begun && !mark_passed.empty()
                                ? mark_passed
                                : mark_sprite_;
}

}  // namespace units
