// Removes its object a set time after it appears: spawn effects and other one-shot visuals.
#pragma once

#include "platform/behaviour.h"
#include "platform/scene.h"

namespace battle {

class timed_removal : public platform::BehaviourOf<timed_removal> {
  public:
    float seconds = 1;  // game time

    void on_enable() override { scene().destroy(object(), seconds); }
};

}  // namespace battle
