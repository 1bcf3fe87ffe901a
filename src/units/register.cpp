// The units' behaviour types with their declared fields and physics layers.
#include "units/register.h"

#include <cstdint>

#include "platform/scene_loader.h"
#include "units/arrow_man.h"
#include "units/blacksmith.h"
#include "units/charecter_enemy.h"
#include "units/level_manager.h"
#include "units/limits.h"
#include "units/projectiles.h"
#include "units/spawn_enemy.h"
#include "units/swordman.h"

namespace units {

using platform::FieldReader;
using platform::Fields;

namespace {

// The declared ranges of the units' numbers, shared with the level files (units/limits.h).
using namespace limits;

// Builds the table that ties scene data keys to the members of an enemy. Ranges and checks find a
// field by the same text, so renaming a member means changing its strings here and the scene data
// too. The values set here are those of the template; create_one overwrites speed, Healths,
// Iron_After_Die and power_damage on each clone.
Fields<charecter_enemy> enemy_fields() {
    Fields<charecter_enemy> f;
    SCENE_FIELD(f, speed);
    SCENE_FIELD(f, Healths);
    SCENE_FIELD(f, Iron_After_Die);
    SCENE_FIELD(f, Splash_blood);
    SCENE_MASK(f, layerfrinds);
    SCENE_FIELD(f, Rate_Attack);
    SCENE_FIELD(f, clips);
    SCENE_FIELD(f, Iron_Prefab);
    SCENE_FIELD(f, IndexTypeKill);
    SCENE_FIELD(f, power_damage);
    SCENE_FIELD(f, isArrowman);
    SCENE_FIELD(f, PrefabArrow);
    SCENE_FIELD(f, offset_arrow);
    SCENE_FIELD(f, quiver);
    f.range("speed", kMinSpeed, kMaxSpeed, kSpeedWhy);
    f.range("Healths", 0, kMaxHealth, kHealthWhy);
    f.range("Iron_After_Die", 0, kMaxIron, kIronWhy);
    f.range("Rate_Attack", 0, kMaxSeconds, kSecondsWhy);
    f.range("power_damage", 0, kMaxDamage, kDamageWhy);
    // The offset may point either way from the archer, hence bounds of -10 to 10 instead of a
    // floor of 0.
    f.range("offset_arrow", -kMaxOffset, kMaxOffset, kOffsetWhy);
    f.range("quiver", 0, kMaxArrows, kArrowsWhy);
    f.check([](charecter_enemy& e, const FieldReader& r) {
        // Only a list that the scene data gives is measured, so an enemy may leave out clips. A
        // given list must have exactly 44 entries, which matches the indices 0 to 43 accepted for
        // IndexTypeKill below.
        if (r.has("clips") && e.clips.size() != 44) r.error("clips", "expected 44 cries");
        if (e.IndexTypeKill < 0 || e.IndexTypeKill > 43)
            r.error("IndexTypeKill", "expected 0 to 43");
        if (e.Rate_Attack < 0) r.error("Rate_Attack", "must not be negative");
    });
    return f;
}

Fields<swordman> swordman_fields() {
    Fields<swordman> f;
    SCENE_FIELD(f, health);
    SCENE_FIELD(f, dis_detectEnemy);
    SCENE_MASK(f, layerEnemy);
    SCENE_FIELD(f, Rate_attack);
    SCENE_FIELD(f, Splash_blood);
    SCENE_FIELD(f, clips);
    SCENE_FIELD(f, power_damage);
    f.range("health", 0, kMaxHealth, kHealthWhy);
    f.range("dis_detectEnemy", 0, kMaxReach, kReachWhy);
    f.range("Rate_attack", 0, kMaxSeconds, kSecondsWhy);
    f.range("power_damage", 0, kMaxDamage, kDamageWhy);
    f.check([](swordman& s, const FieldReader& r) {
        // Leaving clips out is accepted and a given but empty list is refused.
        // swordman::tak_damage plays no cry when the list is empty, so a soldier without the field
        // falls without one.
        if (r.has("clips") && s.clips.empty()) r.error("clips", "needs at least one cry");
    });
    return f;
}

Fields<arrow_man> arrow_man_fields() {
    Fields<arrow_man> f;
    SCENE_FIELD(f, health);
    SCENE_FIELD(f, arrow);
    SCENE_FIELD(f, offset_arrow);
    SCENE_FIELD(f, dis_detectEnemy);
    SCENE_MASK(f, layerEnemy);
    SCENE_FIELD(f, rateShot);
    SCENE_FIELD(f, clips);
    SCENE_FIELD(f, Splash_blood);
    f.range("health", 0, kMaxHealth, kHealthWhy);
    f.range("offset_arrow", -kMaxOffset, kMaxOffset, kOffsetWhy);
    f.range("dis_detectEnemy", 0, kMaxReach, kReachWhy);
    // Unlike the melee rates, which may be 0, this one has a floor above it: read as seconds
    // between shots, 0.05 means at most 20 shots a second.
    f.range("rateShot", 0.05, kMaxSeconds, kSecondsWhy);
    f.check([](arrow_man& a, const FieldReader& r) {
        if (r.has("clips") && a.clips.empty()) r.error("clips", "needs at least one bow sound");
    });
    return f;
}

// Fields of one wave record, not of a behaviour: level_manager_fields nests this table for each
// entry of its enemy list. Waves read from a level file do not pass through here, so a range
// changed here must be changed for those files as well, which is why both take it from limits.h.
Fields<Enemeys> wave_fields() {
    Fields<Enemeys> f;
    SCENE_FIELD(f, name_);
    SCENE_FIELD(f, Prefabs_enemy);
    SCENE_FIELD(f, Iron_After_Die);
    SCENE_FIELD(f, Health);
    SCENE_FIELD(f, speed);
    SCENE_FIELD(f, PowerDamage);
    SCENE_FIELD(f, Number_to_Create);
    f.range("Iron_After_Die", 0, kMaxIron, kIronWhy);
    // A wave's health starts at 1, though an enemy template may hold 0: create_one writes this
    // value over the template's, and a clone must enter the field alive.
    f.range("Health", 1, kMaxHealth, kHealthWhy);
    f.range("speed", kMinSpeed, kMaxSpeed, kSpeedWhy);
    f.range("PowerDamage", 0, kMaxDamage, kDamageWhy);
    // 0 is a valid count; CreateEnemy skips such a wave without using up an interval.
    f.range("Number_to_Create", 0, kMaxWaveEnemies, kWaveEnemiesWhy);
    return f;
}

Fields<LevelManager> level_manager_fields() {
    Fields<LevelManager> f;
    SCENE_FIELD(f, SumSoldiers);
    SCENE_FIELD(f, Start_Fight_Time);
    SCENE_FIELD(f, wavs);
    SCENE_RECORDS(f, enemy, wave_fields());
    SCENE_FIELD(f, levels_folder);
    SCENE_FIELD(f, level_file);
    SCENE_FIELD(f, enemy_kinds);
    // This bounds only the count written in the scene. LevelManager::start adds the waves' enemies
    // on top of it, so the running total may well be higher than 10,000.
    f.range("SumSoldiers", 0, kMaxWaveEnemies, kWaveEnemiesWhy);
    f.range("Start_Fight_Time", 0, kMaxWaitSeconds, kWaitWhy);
    f.range("wavs", 0, kMaxWaitSeconds, kWaitWhy);
    f.check([](LevelManager& m, const FieldReader& r) {
        // The count of enemies still to fall must hold every wave's enemies.
        int64_t sum = m.SumSoldiers;
        // Summed in 64 bits, since the total may pass the 32-bit limit before it is compared. One
        // wave holds at most 10,000, so it takes over 200,000 full waves to be refused here.
        // Counts of 0 or less add nothing, as in LevelManager::start.
        for (const Enemeys& w : m.enemy) sum += w.Number_to_Create > 0 ? w.Number_to_Create : 0;
        if (sum > INT32_MAX) r.error("enemy", "the waves add up to more than 2147483647 enemies");
    });
    return f;
}

Fields<blacksmith> blacksmith_fields() {
    Fields<blacksmith> f;
    SCENE_FIELD(f, RateSpeed);
    SCENE_FIELD(f, clip);
    SCENE_FIELD(f, clipattackenemy);
    SCENE_FIELD(f, FireSelected);
    SCENE_FIELD(f, hourseSelected);
    SCENE_FIELD(f, instance);
    SCENE_FIELD(f, house);
    SCENE_FIELD(f, alarm_sound);
    SCENE_FIELD(f, alarm_voice);
    SCENE_FIELD(f, powerup_voice);
    f.range("RateSpeed", 0.1, kMaxWaitSeconds, kWaitWhy);
    f.check([](blacksmith& b, const FieldReader& r) {
        // States the rule with a message of its own; the range above is stricter and begins at
        // 0.1.
        if (b.RateSpeed <= 0) r.error("RateSpeed", "must be more than 0 seconds");
    });
    return f;
}

}  // namespace

// The quoted names are what scene data uses to ask for a behaviour, so changing one breaks the
// scenes that name it. The layers are declared ahead of the types whose masks, such as layerfrinds
// and layerEnemy, refer to layers.
void register_types(platform::SceneTypes& types) {
    for (const char* layer : kUnitLayers) types.physics_layer(layer);
    types.behaviour("charecter_enemy", enemy_fields());
    types.behaviour("swordman", swordman_fields());
    Fields<point_sword> blade;
    SCENE_FIELD(blade, power_damage);
    // The renderer of the blade's owner: point_sword reads its lane from there and wounds nobody
    // while it is unset.
    SCENE_FIELD(blade, rendering);
    types.behaviour("point_sword", std::move(blade));
    types.behaviour("arrow_man", arrow_man_fields());
    Fields<arrowenemy> enemy_arrow;
    SCENE_FIELD(enemy_arrow, power_damage);
    types.behaviour("arrowenemy", std::move(enemy_arrow));
    // No fields are declared, because shot_arrow looks up its archer itself in start(). The
    // returned handle is kept so that the operation can be attached to the type.
    auto shot = types.behaviour<shot_arrow>("shot_arrow");
    SCENE_OPERATION(shot, shot_bullet);
    Fields<spawn_enemy> spawner;
    SCENE_FIELD(spawner, Pointspawn);
    // spawn_enemy::start appends the active points to this list, so points given here stay in it
    // and come first.
    SCENE_FIELD(spawner, activeDucks);
    types.behaviour("spawn_enemy", std::move(spawner));
    types.behaviour("LevelManager", level_manager_fields());
    auto smith = types.behaviour("blacksmith", blacksmith_fields());
    SCENE_OPERATION(smith, SoundAttackEnemy);
    SCENE_OPERATION(smith, powerupselectsound);
    register_enemy_kinds(types);
}

}  // namespace units
