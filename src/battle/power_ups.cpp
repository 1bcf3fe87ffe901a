// Battle power-ups: stocks from the store, arming, firing on a lane tile, recharge bars.
#include <cmath>

#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/portable_math.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/tweens.h"
#include "progress/rules.h"
#include "units/blacksmith.h"

namespace battle {

using platform::GameObject;

namespace {

using progress::kPowerUps;

// The volley's arrows come down onto their tile from high on the left, along their own slant,
// one after another; the arrow at the volley's centre shows once the first has landed.
void fly_in_volley(GameObject& volley) {
    constexpr float kFlight = 9;  // world units travelled along the slant
    auto* centre = volley.get_component<platform::SpriteRenderer>();
    // The centre picture stays hidden during the fall; an arrow's landing callback turns it back
    // on.
    if (centre) centre->enabled = false;
    // The callbacks hold a reference that is looked up again on landing, because the volley is
    // destroyed on a timer and may be gone by then.
    platform::ObjectRef root = volley.ref();
    // Every drawn child of the volley's template is one of its arrows: the template says how many
    // fall and where, so none is named; each waits by its place among the children.
    size_t i = 0;
    for (GameObject* arrow : volley.children()) {
        // Undrawn children still take a place, so they leave a gap in the timing. Place 0 lands
        // after 0.22 s, place 3 after 0.22 + 3 * 0.05 = 0.37 s.
        const size_t place = i++;
        if (!arrow->get_component<platform::SpriteRenderer>()) continue;
        const platform::Vec3 land = arrow->local_position();
        // Read before the arrow is moved: the start is set in local space, but the tween is given
        // this world position as its target.
        const platform::Vec3 land_world = arrow->position();
        const float slant = arrow->local_rotation() * 3.14159265f / 180;
        // Steps back from the landing point against the slant. At -45 degrees both cosine and sine
        // have size 0.707, so the arrow starts about 6.36 to the left and 6.36 above.
        const platform::Vec3 from{land.x - kFlight * platform::portable::cos(slant),
                                  land.y - kFlight * platform::portable::sin(slant), land.z};
        arrow->set_local_position(from);
        tween_position(*arrow, land_world,
                       {.duration = 0.22f + 0.05f * static_cast<float>(place),
                        .ease = platform::Ease::InSine,
                        .on_complete = [root]() {
                            if (GameObject* v = root.get())
                                if (auto* c = v->get_component<platform::SpriteRenderer>())
                                    c->enabled = true;
                        }});
    }
    // With no children there is no landing to reveal the centre, so it is shown at once.
    if (volley.child_count() == 0 && centre) centre->enabled = true;
}

}  // namespace

void GameManager::GetAmountPowerUPs_shop() {
    auto& store = engine().store();
    for (size_t i = 0; i < powerup.size() && i < kPowerUps.size(); ++i) {
        // A missing key means the stock was never stored; a stock used up to 0 keeps its key and
        // is not refilled.
        if (!store.has_key(kPowerUps[i].stock_key))
            store.set(kPowerUps[i].stock_key, kPowerUps[i].first_stock);
        powerup[i].Amount = store.get(kPowerUps[i].stock_key);
    }
}

void GameManager::PowerUpClick(int32_t num) {
    // Soldier and power-up choices exclude each other: place_on refuses a soldier whose highlight
    // is off, and select_soldier disarms the power-ups in turn.
    for (charercters& c : charecter)
        if (GameObject* h = c.highlight.get()) h->set_active(false);
    for (Powerups& p : powerup) p.isActive = false;
    if (num < 0 || static_cast<size_t>(num) >= powerup.size()) return;
    Powerups& chosen = powerup[static_cast<size_t>(num)];
    auto hide_all = [this]() {
        for (Powerups& p : powerup)
            if (p.Selectitem) p.Selectitem->set_active(false);
    };
    if (chosen.Amount <= 0) {
        hide_all();
    } else if (chosen.bar && chosen.bar->fill_amount() <= 0) {
        // Arming needs stock left and a fully drained bar; place_power_up later checks this flag.
        chosen.isActive = true;
        if (auto* smith = scene().find_object_of_type<units::blacksmith>())
            smith->powerupselectsound(num);
        hide_all();
        if (chosen.Selectitem) chosen.Selectitem->set_active(true);
    }
}

void GameManager::Place_fire() {
    place_power_up(0);
}
void GameManager::Place_Arrows() {
    place_power_up(1);
}
void GameManager::Place_chaior() {
    place_power_up(2);
}

void GameManager::place_power_up(int32_t num) {
    // A negative number becomes a huge size_t here and is turned away too.
    if (static_cast<size_t>(num) >= powerup.size() || static_cast<size_t>(num) >= kPowerUps.size())
        return;
    Powerups& p = powerup[static_cast<size_t>(num)];
    if (!engine().input().pointer_down() || !p.isActive) return;
    GameObject* tile = tile_under_pointer();
    // A press off the lanes returns before anything is spent, so the power-up stays armed.
    if (!tile || !p.Projectable) return;
    const std::string lane = tile->tag();
    const progress::PowerUpDef& rule = kPowerUps[static_cast<size_t>(num)];

    if (rule.lane == progress::LaneOf::Any) {
        // The pressed tile only confirms the shot here; the effect appears at point_hours when
        // that is set.
        platform::Vec3 at = point_hours ? point_hours->position() : tile->position();
        scene().instantiate(*p.Projectable, at);
    } else {
        GameObject& clone = scene().instantiate(*p.Projectable, tile->position());
        if (rule.lane == progress::LaneOf::Particles) {
            if (auto* particles = clone.get_component_in_children<platform::ParticleRenderer>(true))
                particles->sorting_layer = lane;
        } else {
            for (auto* sprite : clone.get_components_in_children<platform::SpriteRenderer>(true))
                sprite->sorting_layer = lane;
            // Runs after the clone is put on the tile, since the landing points are read from
            // where the arrows are now.
            fly_in_volley(clone);
        }
        scene().destroy(clone, rule.lifetime);
    }
    ChaeckSounds();
    ++tally_.power_ups_used;

    // One arming gives one shot.
    for (Powerups& each : powerup) each.isActive = false;
    if (p.bar) {
        // A full bar blocks rearming in PowerUpClick until power_up_bar has drained it.
        p.bar->set_fill_amount(1);
        --p.Amount;
        if (auto* label = p.bar->object().get_component_in_children<platform::Text>(true))
            label->text = std::to_string(p.Amount);
    } else {
        --p.Amount;
    }
    engine().store().set(rule.stock_key, p.Amount);
    engine().store().save();
    if (p.Selectitem) p.Selectitem->set_active(false);
    start_routine(power_up_bar(num));
}

platform::Routine GameManager::power_up_bar(int32_t num) {
    co_await platform::next_frame();
    Powerups& p = powerup[static_cast<size_t>(num)];
    platform::Image* bar = p.bar.get();
    if (bar && p.Amount > 0 && bar->fill_amount() > 0) {
        // Each run drains one frame's share, then starts the next. With a CoolDown of 10 and
        // frames of 0.02 s, that is 0.002 a frame, about 500 frames. Once the last one is spent,
        // Amount is 0 and the bar stays full.
        bar->set_fill_amount(bar->fill_amount() - delta_time() / static_cast<float>(p.CoolDown));
        start_routine(power_up_bar(num));
    }
}

}  // namespace battle
