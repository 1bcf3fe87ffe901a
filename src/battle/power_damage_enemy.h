// A data-only marker on enemy weapon parts: a damage value and the renderer it belongs to.
// Nothing reads these values.
#pragma once

#include <cstdint>

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/renderers.h"

namespace battle {

class power_damage_enemy : public platform::BehaviourOf<power_damage_enemy> {
  public:
    int32_t power_damage = 0;
    platform::Ref<platform::MeshRenderer> rendering;
};

}  // namespace battle
