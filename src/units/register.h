// Makes the combatants' and waves' behaviours and their fields known to scene data.
#pragma once

namespace platform {
class SceneTypes;
}

namespace units {

// The physics layers of units, their blades and their arrows.
inline constexpr const char* kUnitLayers[] = {"frinds", "blades", "enemy", "arrows",
                                              "enemy_arrows"};

void register_types(platform::SceneTypes& types);
// The enemy kinds that fight in a way of their own, and the bosses (called by the above).
void register_enemy_kinds(platform::SceneTypes& types);

}  // namespace units
