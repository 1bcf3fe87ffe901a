// Makes the battle's behaviours, their fields and their button operations known to scene data.
#pragma once

namespace platform {
class SceneTypes;
}

namespace battle {

// The physics layers of the battlefield itself (the units' own are units::kUnitLayers).
inline constexpr const char* kBattleLayers[] = {"tiles", "zones", "powerups", "pickups"};

void register_types(platform::SceneTypes& types);

}  // namespace battle
