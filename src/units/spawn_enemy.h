// The spawner: after the level's start delay it creates the waves of the `LevelManager`, each
// enemy at a random active spawn point, whose name becomes the enemy's lane.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/routine.h"

namespace units {

class LevelManager;
struct Enemeys;

class spawn_enemy : public platform::BehaviourOf<spawn_enemy> {
  public:
    platform::Ref<units::LevelManager> LevelManager;
    std::vector<platform::ObjectRef> Pointspawn;  // one per lane, named "1" to "5"
    int32_t indexwav = 0;
    int32_t indexorderlayer = 0;
    std::vector<platform::ObjectRef> activeDucks;
    int32_t lastNumber = 0;

    void start() override;

    platform::Routine StartFight();
    platform::Routine CreateEnemy();

  private:
    int32_t choose_point();
    void create_one(const Enemeys& wave);
    void drum_for_wave();
};

}  // namespace units
