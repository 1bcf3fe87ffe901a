// The guided first battle: the arrows and lines that point at the next thing to do.
#include "battle/battle_guide.h"

#include <algorithm>
#include <cmath>

#include "battle/game_manager.h"
#include "battle/iron_click.h"
#include "platform/engine.h"
#include "platform/portable_math.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"
#include "progress/campaign.h"

namespace battle {

namespace {

constexpr float kArrowLift = 105;  // canvas units above what it points at
constexpr float kBob = 14;         // how far it bobs, and how fast
constexpr float kBobSpeed = 5;

}  // namespace

void battle_guide::start() {
    manager_ = scene().find_object_of_type<GameManager>();
    hide();
    const int32_t level = scene().build_index();
    const bool guided = std::find(levels.begin(), levels.end(), level) != levels.end();
    // A level outside the list, or a guide already finished, starts at Done, and update() then
    // returns at once.
    step_ = guided && engine().store().get(progress::kGuideDone) == 0 ? Step::Place : Step::Done;
}

void battle_guide::update() {
    if (step_ == Step::Done) return;
    GameManager* gm = manager_.get();
    // The step and the store are left alone here, so a battle that ends midway does not mark the
    // guide as finished.
    if (!gm || gm->outcome() != Outcome::None) {
        hide();
        return;
    }
    // Progress is checked before the pause and message tests, so an action still counts while the
    // arrows are hidden. It may also reach Done, which is why the step is tested again below.
    advance();
    // Only a battle being fought is guided: not behind the pages, the pause panel or a message.
    if (step_ == Step::Done || gm->Showtutorial || gm->pause_open() || gm->held_by_notice()) {
        hide();
        return;
    }
    switch (step_) {
        case Step::Place:
            // The card lies on the canvas and the tile in the world, so this step uses both arrows
            // at once.
            show(card.get(), tile.get(), "battle.guide.place");
            break;
        case Step::Pickup:
            // The call also stores its choice in pickup_, which advance() reads on the next update
            // to see whether it was taken.
            if (platform::GameObject* p = pickup_to_take())
                show(nullptr, p, "battle.guide.pickup");
            else
                hide();  // no pickup on the field yet
            break;
        case Step::PowerUp:
            show(power_up.get(), nullptr, "battle.guide.power");
            break;
        case Step::Done:
            break;
    }
}

// Moves on by one step at most per call, so each step is judged on a later update than the one
// that entered it.
void battle_guide::advance() {
    if (step_ == Step::Place && placed_any()) {
        step_ = Step::Pickup;
    } else if (step_ == Step::Pickup) {
        platform::GameObject* p = pickup_.get();
        auto* click = p ? p->get_component<IronClick>() : nullptr;
        if (click && click->onTouched) {
            step_ = Step::PowerUp;
            // The stock is counted on entering the step, so power-ups used earlier do not finish
            // it. With 3 left here, using one gives 2 < 3 and ends the guide.
            power_ups_at_start_ = power_ups_left();
        }
    } else if (step_ == Step::PowerUp && power_ups_left() < power_ups_at_start_) {
        step_ = Step::Done;
        hide();
        auto& store = engine().store();
        // The mark is what start() reads in later battles; it is set only after all three steps.
        store.set(progress::kGuideDone, 1);
        store.save();
    }
}

bool battle_guide::placed_any() const {
    // Soldiers may carry either tag, and one object with either is enough.
    return !scene().find_all_with_tag("frinds").empty() ||
           !scene().find_all_with_tag("frinds_arrow").empty();
}

platform::GameObject* battle_guide::pickup_to_take() {
    // Keeps the pickup already chosen while it is active, so the arrow does not jump between
    // several on the field.
    if (platform::GameObject* p = pickup_.get())
        if (p->active_in_hierarchy()) return p;
    // Cleared before the search, so that finding nothing leaves no old pickup for advance() to
    // test.
    pickup_ = {};
    IronClick* c =
        scene().find_behaviour_of_type<IronClick>([](const IronClick& i) { return !i.onTouched; });
    if (!c) return nullptr;
    pickup_ = c->object().ref();
    return &c->object();
}

int32_t battle_guide::power_ups_left() const {
    const GameManager* gm = manager_.get();
    // The sum covers every kind of power-up, so using one of any kind lowers it. Without a manager
    // it is 0.
    int32_t left = 0;
    if (gm)
        for (const Powerups& p : gm->powerup) left += p.Amount;
    return left;
}

void battle_guide::show(platform::GameObject* over_ui, platform::GameObject* over_world,
                        const char* text_key) {
    const float bob = kBob * platform::portable::sin(
                                 static_cast<float>(engine().clock().unscaled_time()) * kBobSpeed);
    // May stay at zero when there is nothing to point at: point() hides that arrow and returns
    // before using the coordinates.
    platform::Vec2 at{};
    const auto* rect = over_ui ? over_ui->get_component<platform::RectTransform>() : nullptr;
    if (rect) at = rect->canvas_center();
    point(arrow, rect != nullptr, at.x, at.y + kArrowLift + bob);
    // Converted to canvas units because the tile arrow is itself placed through a RectTransform,
    // like the card's.
    if (over_world) at = engine().camera().world_to_canvas(over_world->position().xy());
    // The lift is shorter here: 105 * 0.6 = 63 units above the target.
    point(tile_arrow, over_world != nullptr, at.x, at.y + kArrowLift * 0.6f + bob);
    if (platform::GameObject* n = note.get()) {
        n->set_active(true);
        if (auto* text = n->get_component_in_children<platform::Text>(true))
            text->text = engine().strings().get(text_key);
    }
}

void battle_guide::point(const platform::ObjectRef& pointer, bool shown, float canvas_x,
                         float canvas_y) {
    platform::GameObject* p = pointer.get();
    if (!p) return;
    p->set_active(shown);
    auto* rect = p->get_component<platform::RectTransform>();
    if (!shown || !rect) return;
    // Moves the arrow by what separates its centre from the point, in its parent's units.
    const platform::Vec2 centre = rect->canvas_center();
    // The gap is in canvas units but anchored_position is in the parent's. At a scale of 0.5, a
    // gap of 100 needs a move of 200. A zero scale has no such answer, so the arrow stays put.
    const platform::Vec2 scale = rect->to_canvas().scale;
    if (scale.x == 0 || scale.y == 0) return;
    rect->anchored_position.x += (canvas_x - centre.x) / scale.x;
    rect->anchored_position.y += (canvas_y - centre.y) / scale.y;
}

void battle_guide::hide() {
    // References that resolve to nothing are skipped, so a scene may leave out any of the three.
    for (const platform::ObjectRef* r : {&arrow, &tile_arrow, &note})
        if (platform::GameObject* o = r->get()) o->set_active(false);
}

}  // namespace battle
