// The castle's picture follows its health: whole, then damaged, then ruined as the battle wears
// it down, measured against the health it started the battle with (shop upgrades raise that).
// Each point it loses shows: the castle shakes and flashes, its badge glows red.
#pragma once

#include <cstdint>
#include <string>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object_ref.h"

namespace battle {

class GameManager;

class castle_look : public platform::BehaviourOf<castle_look> {
  public:
    std::string damaged;  // sprite shown at two thirds of the starting health or less
    std::string ruined;   // sprite shown at one third or less, and after a defeat

    void update() override;

  private:
    void shake(float dt);
    platform::Ref<GameManager> manager_;
    platform::Vec3 rest_{};
    int32_t last_health_ = 0;
    float shake_left_ = 0;  // seconds of game time
    std::string whole_;
    int32_t start_health_ = 0;
    bool started_ = false;
};

}  // namespace battle
