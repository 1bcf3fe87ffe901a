// The behaviours of the enemy kinds with a way of fighting of their own, and of the bosses.
#include "platform/scene_loader.h"
#include "progress/boss_abilities.h"
#include "units/enemy_boss.h"
#include "units/enemy_mechanics.h"
#include "units/limits.h"
#include "units/register.h"

namespace units {

using platform::FieldReader;
using platform::Fields;
using namespace limits;

namespace {

// Shared by the cover of arrow_shielder and the radius of enemy_healer, so both kinds stay under
// one limit.
constexpr double kMaxRadius = 20;
constexpr const char* kRadiusWhy = "further than a third of the field reaches every lane";

// Declares a boss. thresholds and abilities are parallel lists: the entry at one index in the
// first belongs to the same index in the second, and the check below keeps them in step.
Fields<enemy_boss> boss_fields() {
    Fields<enemy_boss> f;
    SCENE_FIELD(f, name_key);
    SCENE_FIELD(f, number);
    SCENE_FIELD(f, thresholds);
    SCENE_FIELD(f, abilities);
    SCENE_FIELD(f, minion);
    SCENE_FIELD(f, minion_count);
    SCENE_FIELD(f, minion_share);
    SCENE_FIELD(f, charge_speed);
    SCENE_FIELD(f, charge_seconds);
    SCENE_FIELD(f, shield_seconds);
    SCENE_FIELD(f, shield_look);
    f.range("thresholds", 0, 1, "a share of the boss's health");
    f.range("number", 0, 99, "a chapter's number");
    f.range("minion_count", 0, 12, "a band larger than this fills every lane at once");
    f.range("minion_share", 0, 1, "a minion is never stronger than its boss");
    f.range("charge_speed", 1, 10, "faster crosses the field in a blink");
    f.range("charge_seconds", 0, kMaxSeconds, kSecondsWhy);
    f.range("shield_seconds", 0, kMaxSeconds, kSecondsWhy);
    f.check([](enemy_boss& b, const FieldReader& r) {
        // With thresholds 0.7 and 0.4, two abilities are needed, say summon and shield. Two empty
        // lists also pass, which gives a boss without abilities.
        if (b.abilities.size() != b.thresholds.size())
            r.error("abilities", "expected one ability per threshold");
        // Starts at 1 to compare each share with the one before it, so lists of none or one pass.
        // 0.7, 0.4 is in order, 0.5, 0.5 is accepted as equal, and 0.4, 0.7 is an error.
        for (size_t i = 1; i < b.thresholds.size(); ++i)
            if (b.thresholds[i] > b.thresholds[i - 1])
                r.error("thresholds", "expected the highest share first");
        for (const std::string& a : b.abilities)
            if (!progress::is_boss_ability(a))
                r.error("abilities", "expected summon, charge, shield or enrage, not " + a);
        // Tested without asking whether the field was given, so a missing name is refused just
        // like an empty one.
        if (b.name_key.empty()) r.error("name_key", "a boss needs its name on the bar");
    });
    return f;
}

}  // namespace

// Called at the end of register_types. Each table is moved into the registry, so its fields and
// ranges have to be complete before the behaviour call.
void register_enemy_kinds(platform::SceneTypes& types) {
    Fields<arrow_shielder> shielder;
    SCENE_FIELD(shielder, cover);
    shielder.range("cover", 0, kMaxRadius, kRadiusWhy);
    types.behaviour("arrow_shielder", std::move(shielder));

    Fields<enemy_healer> healer;
    SCENE_FIELD(healer, radius);
    SCENE_FIELD(healer, amount);
    SCENE_FIELD(healer, rate);
    SCENE_FIELD(healer, glow);
    healer.range("radius", 0, kMaxRadius, kRadiusWhy);
    healer.range("amount", 0, kMaxHealth, kHealthWhy);
    // The floor of 0.1 keeps the healer from working without a pause; at that value it heals at
    // most ten times a second.
    healer.range("rate", 0.1, kMaxSeconds, kSecondsWhy);
    types.behaviour("enemy_healer", std::move(healer));

    Fields<lane_changer> changer;
    SCENE_FIELD(changer, cooldown);
    // 0 is allowed here, unlike the healer's rate, and means no wait.
    changer.range("cooldown", 0, kMaxSeconds, kSecondsWhy);
    types.behaviour("lane_changer", std::move(changer));

    // Has no settings, so the name alone is registered.
    types.behaviour<castle_raider>("castle_raider");

    Fields<archer_hunter> hunter;
    SCENE_FIELD(hunter, step_every);
    hunter.range("step_every", 0.1, kMaxSeconds, kSecondsWhy);
    types.behaviour("archer_hunter", std::move(hunter));

    types.behaviour("enemy_boss", boss_fields());
    Fields<boss_bar> bar;
    SCENE_FIELD(bar, panel);
    SCENE_FIELD(bar, fill);
    SCENE_FIELD(bar, trail);
    SCENE_FIELD(bar, title);
    SCENE_FIELD(bar, mark);
    SCENE_FIELD(bar, ward);
    SCENE_FIELD(bar, mark_passed);
    SCENE_FIELD(bar, drain_rate);
    SCENE_FIELD(bar, trail_rate);
    SCENE_FIELD(bar, trail_pause);
    // The floor above 0 keeps the bar moving: at 0.5 it starts by closing half of the remaining
    // gap a second, at 0 it would stand still.
    bar.range("drain_rate", 0.5, 100, "a share of the gap a second");
    bar.range("trail_rate", 0.5, 100, "a share of the gap a second");
    bar.range("trail_pause", 0, 5, "a trail that waits longer looks stuck");
    types.behaviour("boss_bar", std::move(bar));
}

}  // namespace units
