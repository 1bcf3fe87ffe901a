// The spawner: the waves' enemies cloned at the spawn points after the start delay.
#include "units/spawn_enemy.h"

#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/store/log.h"
#include "units/battle_link.h"
#include "units/blacksmith.h"
#include "units/charecter_enemy.h"
#include "units/level_manager.h"
#include "units/unit_parts.h"

namespace units {

using platform::GameObject;

// Relies on LevelManager::awake having shown or hidden the spawn points already: only points
// active at this moment are collected, and one shown later gets no enemies.
void spawn_enemy::start() {
    LevelManager = scene().find_object_of_type<units::LevelManager>();
    for (const platform::ObjectRef& point : Pointspawn)
        if (point && point->active_self()) activeDucks.push_back(point);
    BattleLink* battle = battle_link(object());
    // While the tutorial holds the fight, nothing is started here and StartFight has to be called
    // from elsewhere.
    if (!battle || !battle->tutorial_holds_fight()) start_routine(StartFight());
}

platform::Routine spawn_enemy::StartFight() {
    units::LevelManager* waves = LevelManager.get();
    if (!waves) waves = scene().find_object_of_type<units::LevelManager>();
    co_await platform::wait_seconds(waves ? waves->Start_Fight_Time : 0);
    // The waves run in a routine of their own, so the call to arms below does not wait for the
    // last enemy.
    start_routine(CreateEnemy());
    if (auto* smith = scene().find_object_of_type<blacksmith>()) smith->SoundAttackEnemy();
}

// Draws again once if the point repeats, which makes repeats rare but not impossible: with 5
// points the chance falls from 1 in 5 to 1 in 25. Needs at least one active point, or the range
// would be 0 to -1; CreateEnemy checks that first.
int32_t spawn_enemy::choose_point() {
    const int n = static_cast<int>(activeDucks.size());
    int r = engine().random().range_inclusive(0, n - 1);
    if (r == lastNumber) r = engine().random().range_inclusive(0, n - 1);
    lastNumber = r;
    return r;
}

void spawn_enemy::create_one(const Enemeys& wave) {
    GameObject* point = activeDucks[static_cast<size_t>(choose_point())].get();
    GameObject* prefab = wave.Prefabs_enemy.get();
    if (!point || !prefab) return;
    GameObject& clone = scene().instantiate(*prefab, point->position());
    // Written after cloning, so the wave's numbers replace those of the template.
    if (auto* e = clone.get_component<charecter_enemy>()) {
        e->speed = wave.speed;
        e->Healths = wave.Health;
        e->Iron_After_Die = wave.Iron_After_Die;
        e->power_damage = wave.PowerDamage;
    }
    // Counts on across waves and lanes, so each clone gets a higher sorting order than those
    // before it.
    ++indexorderlayer;
    if (auto* mesh = clone.get_component<platform::MeshRenderer>()) {
        mesh->sorting_layer = point->name();
        mesh->sorting_order = indexorderlayer;
    }
}

// Every wave after the first is announced by the war drum at the forge.
void spawn_enemy::drum_for_wave() {
    static const std::string kDrum = "sounds/sfx/alarm_drum.ogg";  // made once, not per wave
    if (auto* smith = scene().find_object_of_type<blacksmith>())
        if (auto* drum = smith->object().get_component<platform::AudioSource>())
            drum->play_one_shot(kDrum);
}

platform::Routine spawn_enemy::CreateEnemy() {
    units::LevelManager* waves = LevelManager.get();
    if (!waves || activeDucks.empty() || waves->wavs.empty()) {
        if (waves && !waves->enemy.empty())
            engine().log().error(
                "spawn_enemy: the level has no active spawn point or no wave interval");
        co_return;
    }
    // The level manager lives as long as the scene, and so does this routine.
    for (size_t k = 0; k < waves->enemy.size(); ++k) {
        // A copy, because the routine is suspended between enemies and should finish the wave with
        // the values it began with.
        const Enemeys wave = waves->enemy[k];
        if (wave.Number_to_Create <= 0) continue;
        if (k > 0) drum_for_wave();
        for (int32_t i = 0; i < wave.Number_to_Create; ++i) {
            create_one(wave);
            co_await platform::wait_seconds(waves->wavs[static_cast<size_t>(indexwav)]);
        }
        // Moves to the next interval but stays on the last: with two intervals and four non-empty
        // waves, the indices used are 0, 1, 1, 1.
        if (indexwav < static_cast<int32_t>(waves->wavs.size()) - 1) ++indexwav;
    }
}

}  // namespace units
