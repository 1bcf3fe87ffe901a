// The contact zones at the lanes' ends: an enemy arriving costs the castle and is removed.
#include "battle/destory_spawns.h"

#include "battle/game_manager.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "units/charecter_enemy.h"
#include "units/level_manager.h"

namespace battle {

void destorySpawns::on_trigger_enter(platform::Collider& col) {
    platform::GameObject& other = col.object();
    GameManager* gm = scene().find_object_of_type<GameManager>();
    // An enemy counts until the battle has an outcome, also while the pause panel opens, and only
    // once: one that fell in this frame, or that another zone took, is only removed.
    auto* enemy = other.get_component<units::charecter_enemy>();
    const bool counted = enemy && enemy->counted();
    if (enemy) enemy->mark_arrived();
    if (other.compare_tag("enemy") && gm && !counted && gm->TackDamageCastle()) {
        if (units::LevelManager* lm = scene().find_object_of_type<units::LevelManager>())
            --lm->SumSoldiers;
        gm->Show_txtCountEnemy();
        if (auto* a = object().get_component<platform::AudioSource>()) a->play();
    }
    if (object().compare_tag("1") && other.compare_tag("hours")) return;
    scene().destroy(other);
}

}  // namespace battle
