// Makes the combatants' and waves' behaviours and their fields known to scene data.
#pragma once

namespace platform {
class SceneTypes;
}

namespace units {

void register_types(platform::SceneTypes& types);

}  // namespace units
