// A contact zone at an end of the lanes: an enemy that reaches the castle costs it 1 health;
// whatever enters is removed, except the horse at the zone tagged "1".
#pragma once

#include "platform/behaviour.h"

namespace battle {

class destorySpawns : public platform::BehaviourOf<destorySpawns> {
  public:
    void on_trigger_enter(platform::Collider& col) override;
};

}  // namespace battle
