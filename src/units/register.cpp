#include "units/register.h"

#include "platform/scene_loader.h"
#include "units/arrow_man.h"
#include "units/blacksmith.h"
#include "units/charecter_enemy.h"
#include "units/level_manager.h"
#include "units/projectiles.h"
#include "units/spawn_enemy.h"
#include "units/swordman.h"

namespace units {

using platform::FieldReader;

namespace {

void read_enemy(charecter_enemy& e, const FieldReader& f) {
    f.read("speed", e.speed);
    f.read("Healths", e.Healths);
    f.read("Iron_After_Die", e.Iron_After_Die);
    f.read("Splash_blood", e.Splash_blood);
    f.read_mask("layerfrinds", e.layerfrinds);
    f.read("Rate_Attack", e.Rate_Attack);
    f.read("clips", e.clips);
    f.read("Iron_Prefab", e.Iron_Prefab);
    f.read("IndexTypeKill", e.IndexTypeKill);
    f.read("power_damage", e.power_damage);
    f.read("isArrowman", e.isArrowman);
    f.read("PrefabArrow", e.PrefabArrow);
    f.read("offset_arrow", e.offset_arrow);
    if (f.has("clips") && e.clips.size() != 44) f.error("clips", "expected 44 cries");
    if (e.IndexTypeKill < 0 || e.IndexTypeKill > 43) f.error("IndexTypeKill", "expected 0 to 43");
    if (e.Rate_Attack < 0) f.error("Rate_Attack", "must not be negative");
}

void read_swordman(swordman& s, const FieldReader& f) {
    f.read("health", s.health);
    f.read("dis_detectEnemy", s.dis_detectEnemy);
    f.read_mask("layerEnemy", s.layerEnemy);
    f.read("Rate_attack", s.Rate_attack);
    f.read("Splash_blood", s.Splash_blood);
    f.read("clips", s.clips);
    f.read("power_damage", s.power_damage);
    if (f.has("clips") && s.clips.empty()) f.error("clips", "needs at least one cry");
}

void read_arrow_man(arrow_man& a, const FieldReader& f) {
    f.read("health", a.health);
    f.read("arrow", a.arrow);
    f.read("offset_arrow", a.offset_arrow);
    f.read("dis_detectEnemy", a.dis_detectEnemy);
    f.read_mask("layerEnemy", a.layerEnemy);
    f.read("rateShot", a.rateShot);
    f.read("clips", a.clips);
    f.read("Splash_blood", a.Splash_blood);
    if (f.has("clips") && a.clips.empty()) f.error("clips", "needs at least one bow sound");
}

void read_wave(Enemeys& w, const FieldReader& f) {
    f.read("name_", w.name_);
    f.read("Prefabs_enemy", w.Prefabs_enemy);
    f.read("Iron_After_Die", w.Iron_After_Die);
    f.read("Health", w.Health);
    f.read("speed", w.speed);
    f.read("PowerDamage", w.PowerDamage);
    f.read("Number_to_Create", w.Number_to_Create);
}

void read_level_manager(LevelManager& m, const FieldReader& f) {
    f.read("SumSoldiers", m.SumSoldiers);
    f.read("Start_Fight_Time", m.Start_Fight_Time);
    f.read("wavs", m.wavs);
    f.read_records("enemy", m.enemy, read_wave);
    f.read("levels_folder", m.levels_folder);
    f.read("level_file", m.level_file);
    f.read("enemy_kinds", m.enemy_kinds);
}

void read_blacksmith(blacksmith& b, const FieldReader& f) {
    f.read("RateSpeed", b.RateSpeed);
    f.read("clip", b.clip);
    f.read("clipattackenemy", b.clipattackenemy);
    f.read("FireSelected", b.FireSelected);
    f.read("hourseSelected", b.hourseSelected);
    if (b.RateSpeed <= 0) f.error("RateSpeed", "must be more than 0 seconds");
}

}  // namespace

void register_types(platform::SceneTypes& types) {
    types.behaviour<charecter_enemy>("charecter_enemy", read_enemy);
    types.behaviour<swordman>("swordman", read_swordman);
    types.behaviour<point_sword>("point_sword", [](point_sword& p, const FieldReader& f) {
        f.read("power_damage", p.power_damage);
        f.read("rendering", p.rendering);
    });
    types.behaviour<arrow_man>("arrow_man", read_arrow_man);
    types.behaviour<arrowenemy>("arrowenemy", [](arrowenemy& a, const FieldReader& f) {
        f.read("power_damage", a.power_damage);
    });
    types.behaviour<shot_arrow>("shot_arrow");
    types.operation<shot_arrow>("shot_arrow", "shot_bullet", &shot_arrow::shot_bullet);
    types.behaviour<spawn_enemy>("spawn_enemy", [](spawn_enemy& s, const FieldReader& f) {
        f.read("Pointspawn", s.Pointspawn);
        f.read("activeDucks", s.activeDucks);
    });
    types.behaviour<LevelManager>("LevelManager", read_level_manager);
    types.behaviour<blacksmith>("blacksmith", read_blacksmith);
    types.operation<blacksmith>("blacksmith", "SoundAttackEnemy", &blacksmith::SoundAttackEnemy);
    types.operation<blacksmith, int32_t>("blacksmith", "powerupselectsound",
                                         &blacksmith::powerupselectsound);
}

}  // namespace units
