// The enemy arrow, which wounds the first friendly soldier of its lane it touches;
// `off_field_removal`, which removes an arrow that missed once it leaves the field; and
// `shot_arrow`, a hook that makes an archer of the scene shoot on request.
#pragma once

#include <cstdint>

#include "platform/behaviour.h"
#include "platform/game_object.h"
#include "platform/object_ref.h"

namespace units {

class arrow_man;

class arrowenemy : public platform::BehaviourOf<arrowenemy> {
  public:
    int32_t power_damage = 0;  // written by the shooting enemy

    void on_trigger_enter(platform::Collider& col) override;
};

// Removes its object once it is past the battle camera's view by a margin: arrows that miss
// pass above the castle's zones and would otherwise fly on for ever.
class off_field_removal : public platform::BehaviourOf<off_field_removal> {
  public:
    static constexpr float kMargin = 2;  // world units beyond the view's edges

    void update() override;
};

// Gives a freshly shot arrow its removal once it leaves the field.
void remove_when_off_field(platform::GameObject& arrow);

class shot_arrow : public platform::BehaviourOf<shot_arrow> {
  public:
    platform::Ref<arrow_man> bullet;

    void start() override;
    void shot_bullet();
};

}  // namespace units
