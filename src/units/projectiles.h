// The enemy arrow, which wounds the first friendly soldier of its lane it touches, and
// `shot_arrow`, a hook that makes an archer of the scene shoot on request.
#pragma once

#include <cstdint>

#include "platform/behaviour.h"
#include "platform/object_ref.h"

namespace units {

class arrow_man;

class arrowenemy : public platform::BehaviourOf<arrowenemy> {
  public:
    int32_t power_damage = 0;  // written by the shooting enemy

    void on_trigger_enter(platform::Collider& col) override;
};

class shot_arrow : public platform::BehaviourOf<shot_arrow> {
  public:
    platform::Ref<arrow_man> bullet;

    void start() override;
    void shot_bullet();
};

}  // namespace units
