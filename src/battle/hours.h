// The horse power-up: charges along its own x axis from "place_hours" towards the enemies.
#pragma once

#include "platform/behaviour.h"

namespace battle {

class hours : public platform::BehaviourOf<hours> {
  public:
    float speed = 0;  // world units per second of game time

    void update() override;
};

}  // namespace battle
