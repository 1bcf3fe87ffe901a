// Entrance animations of interface elements, run each time the element is shown or hidden:
// buttons grow into place (`animButtons`), panels rise from below the screen (`animUpPanel`)
// and cards slide in from the side (`anim_cards`). Configured in the scene data only.
#pragma once

#include "platform/anim/easing.h"
#include "platform/behaviour.h"
#include "platform/math.h"

namespace menu {

struct EntranceTiming {
    platform::Ease inEsae = platform::Ease::Linear;    // towards the hidden state
    platform::Ease out_Esae = platform::Ease::Linear;  // towards the shown state
    float Dealy = 0;                                   // seconds before a tween starts
    float speed = 0;                                   // seconds a tween lasts
};

class animButtons : public platform::BehaviourOf<animButtons>, public EntranceTiming {
  public:
    platform::Vec3 Scale{1, 1, 1};
    void on_enable() override;
    void on_disable() override;
};

// Every panel parks at the same place below the visible area.
inline constexpr float kParkedPanelY = -662;

class animUpPanel : public platform::BehaviourOf<animUpPanel>, public EntranceTiming {
  public:
    float offsetY = 0;
    void on_enable() override;
    void on_disable() override;
};

class anim_cards : public platform::BehaviourOf<anim_cards>, public EntranceTiming {
  public:
    float movex = 0;  // shown horizontal position
    float A = 0;      // hidden horizontal position
    void on_enable() override;
    void on_disable() override;
};

}  // namespace menu
