// An iron pickup left by a fallen enemy: pressed, it flies to the iron counter and pays.
#pragma once

#include <cstdint>

#include "platform/behaviour.h"
#include "units/battle_link.h"

namespace battle {

class IronClick : public platform::BehaviourOf<IronClick>, public units::IronPickup {
  public:
    int32_t CountIron = 0;
    bool onTouched = false;

    // Where the pickup flies: the iron counter, top left of the battle camera's view.
    static constexpr float kCounterX = -14.26f;
    static constexpr float kCounterY = 9.48f;

    void set_iron(int32_t count) override { CountIron = count; }
    void on_enable() override;
    void on_pointer_down() override;

  private:
    void ChangeSizeBorderIron();
};

}  // namespace battle
