// Makes the battle's behaviours, their fields and their button operations known to scene data.
#pragma once

namespace platform {
class SceneTypes;
}

namespace battle {

void register_types(platform::SceneTypes& types);

}  // namespace battle
