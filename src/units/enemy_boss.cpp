// A chapter's boss: its phases, its abilities and the record that it was met.
#include "units/enemy_boss.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"
#include "units/battle_link.h"
#include "units/charecter_enemy.h"
#include "units/enemy_mechanics.h"
#include "units/level_manager.h"
#include "units/unit_parts.h"

namespace units {

using platform::GameObject;

namespace {
// Minions come a little behind the boss, in its lane and the lanes beside it.
constexpr float kMinionSpacing = 1.2f;
// Minions walk a fifth faster than the boss and so close up on it: at a boss speed of 1 they gain
// 0.2 a second and make up one rank of 1.2 in 6 seconds.
constexpr float kMinionPace = 1.2f;
}  // namespace

void enemy_boss::start() {
    self_ = object().get_component<charecter_enemy>();
    if (GameObject* look = shield_look.get()) look->set_active(false);
    auto& store = engine().store();
    // A `number` of 0 or less leaves no record, and a boss already recorded is not written again.
    if (number > 0 && store.get(progress::boss_met_key(number)) == 0)
        store.set(progress::boss_met_key(number), 1);
}

float enemy_boss::health_share() const {
    if (!self_ || self_->max_health() <= 0) return 0;
    // A last blow can take the health below 0; the share then stays at 0.
    return std::max(0.0f,
                    static_cast<float>(self_->Healths) / static_cast<float>(self_->max_health()));
}

void enemy_boss::update() {
    if (!self_) return;
    boss_bar* bar = scene().find_object_of_type<boss_bar>();
    if (self_->Healths <= 0 || self_->counted()) {
        if (bar) bar->hide();
        return;
    }
    const float share = health_share();
    // One heavy blow can begin several phases: with thresholds 0.7 and 0.4, a fall to 0.35 starts
    // both in this frame. The loop stops at the first threshold not reached, so they must be in
    // descending order. `phase_` never goes back, so healing does not bring an ability round
    // again.
    while (static_cast<size_t>(phase_) < thresholds.size() &&
           share <= thresholds[static_cast<size_t>(phase_)]) {
        const size_t at = static_cast<size_t>(phase_);
        ++phase_;
        // A threshold without a matching ability still counts as a phase and lights its mark.
        if (at < abilities.size()) begin(abilities[at]);
    }
    if (bar) bar->show(engine().strings().get(name_key), share, thresholds, phase_, shielded());
    // The countdown sits inside the condition, so the end is handled once, in the frame that
    // crosses 0; a spent timer fails the first test.
    if (charge_left_ > 0 && (charge_left_ -= delta_time()) <= 0) end_charge();
    if (shield_left_ > 0 && (shield_left_ -= delta_time()) <= 0)
        if (GameObject* look = shield_look.get()) look->set_active(false);
}

void enemy_boss::begin(const std::string& ability) {
    if (ability == "summon") {
        summon();
    } else if (ability == "charge") {
        // walk_on() frees the boss from its fight but also resets its speed, so the charge speed
        // has to be set after it.
        self_->walk_on();
        self_->speed = self_->startspeed * charge_speed;
        charge_left_ = charge_seconds;
    } else if (ability == "shield") {
        shield_left_ = shield_seconds;
        if (GameObject* look = shield_look.get()) look->set_active(true);
    } else if (ability == "enrage") {
        // Whole-number halves, never below 1: a rate of 3 becomes 1 second, a power of 10 grows to
        // 15, and a power of 1 to 2.
        self_->Rate_Attack = std::max(1, self_->Rate_Attack / 2);
        self_->power_damage += std::max(1, self_->power_damage / 2);
        self_->startspeed *= 1.25f;
        // A fighting boss must keep standing, and a charging one keeps its charge speed; both take
        // up the faster pace when they next walk normally.
        if (!self_->IsAttack && !charging()) self_->speed = self_->startspeed;
    }
}

// `speed` is 0 during a fight, so the stored pace is preferred and `speed` serves only until there
// is one.
float enemy_boss::walking_speed() const {
    return self_->startspeed > 0 ? self_->startspeed : self_->speed;
}

void enemy_boss::end_charge() {
    charge_left_ = 0;
    // A boss that met a soldier during the charge stays at 0, or it would slide on through the
    // fight.
    if (!self_->IsAttack && self_->Healths > 0) self_->speed = self_->startspeed;
}

void enemy_boss::summon() {
    GameObject* prefab = minion.get();
    if (!prefab || minion_count <= 0) return;
    const platform::Vec3 at = object().position();
    const std::string& lane = mesh_lane(object());
    const auto* mine = object().get_component<platform::MeshRenderer>();
    for (int32_t i = 0; i < minion_count; ++i) {
        // Three abreast (its lane and the two beside it), each rank a step further back.
        const int32_t rank = 1 + i / 3;
        GameObject& clone = scene().instantiate(
            *prefab, {at.x + kMinionSpacing * static_cast<float>(rank), at.y, at.z});
        if (auto* e = clone.get_component<charecter_enemy>()) {
            const float health = static_cast<float>(self_->max_health()) * minion_share;
            // Rounded to the nearest whole point and at least 1: a quarter of 150 is 37.5 and
            // gives 38.
            e->Healths = std::max(1, static_cast<int32_t>(health + 0.5f));
            e->power_damage = std::max(1, self_->power_damage / 2);
            e->speed = walking_speed() * kMinionPace;
            e->Iron_After_Die = self_->Iron_After_Die / 8;
        }
        auto* mesh = clone.get_component<platform::MeshRenderer>();
        if (!mesh) continue;
        mesh->sorting_layer = lane;
        if (mine) mesh->sorting_order = mine->sorting_order + 1 + i;
        // The band spreads over the lanes beside the boss where there are any.
        const int side = i % 3 == 1 ? -1 : (i % 3 == 2 ? 1 : 0);
        if (side == 0) continue;
        const int number = lane_number(lane);
        LaneGlide glide;
        // Where there is no such lane the clone stays in the boss's own. Otherwise it is put at
        // the lane's height at once, without gliding there.
        if (number > 0 && glide.begin(clone, std::to_string(number + side))) {
            platform::Vec3 p = clone.position();
            p.y = glide.target_y;
            clone.set_position(p);
        }
    }
    if (auto* waves = scene().find_object_of_type<LevelManager>())
        waves->SumSoldiers += minion_count;
    if (BattleLink* battle = battle_link(object())) battle->enemies_left_changed();
}

bool boss_shielded(const GameObject& enemy) {
    const auto* boss = enemy.get_component<enemy_boss>();
    return boss && boss->shielded();
}

}  // namespace units
