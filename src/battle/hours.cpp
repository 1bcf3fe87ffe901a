// The horse power-up's charge along its lane.
#include "battle/hours.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/portable_math.h"

namespace battle {

void hours::update() {
    const float step = speed * delta_time();
    const float radians = object().world_rotation() * 3.14159265f / 180.0f;
    object().translate(
        {step * platform::portable::cos(radians), step * platform::portable::sin(radians), 0});
}

}  // namespace battle
