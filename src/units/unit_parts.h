// Small shared steps of every unit: reading its lane, showing its blood splashes, switching the
// circle-shaped shapes of its parts, and applying the battle's sound settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/object_ref.h"

namespace units {

// The lane a unit carries: the sorting-layer name of its mesh renderer ("" when it has none).
const std::string& mesh_lane(const platform::GameObject& unit);
// The lane of a projectile or pickup: the sorting-layer name of its sprite renderer.
const std::string& sprite_lane(const platform::GameObject& thing);
// The lane of the first particle renderer on the object or its descendants.
const std::string& particle_lane(const platform::GameObject& thing);
// The lane rule: two things meet only when their lane names are exactly equal.
bool same_lane(const std::string& a, const std::string& b);

// Enables or disables the circle-shaped shapes of the object and its shown descendants.
void set_part_circles(platform::GameObject& unit, bool enabled);
// Shows entry `which` of a unit's splashes; the hit splash takes the unit's lane and order 50.
void show_splash(const std::vector<platform::ObjectRef>& splashes, size_t which,
                 const std::string& lane);

// The enemy's cry after a hit by a blade, fire, volley or horse (entries 13 to 43 of its clips),
// and after a hit by a friendly arrow (entries 0 to 12).
int32_t blade_cry(const platform::GameObject& any);
int32_t arrow_cry(const platform::GameObject& any);

// Sets up a unit's health bars (its world sliders): full at `health`, in the colour of its side.
void fill_health_bars(platform::GameObject& unit, int32_t health, bool enemy);
// What the player sees of a hit: the health bars fall to `health_left`, the unit flashes.
void show_hurt(platform::GameObject& unit, int32_t health_left);
// Plays one clip of `clips`, in turn, over whatever the unit's own source plays.
void play_effect(platform::GameObject& unit, const std::vector<std::string>& clips);

// The clips of blows, arrow hits, arrows stopped by a shield and falls.
const std::vector<std::string>& blow_sounds();
const std::vector<std::string>& arrow_hit_sounds();
const std::vector<std::string>& shield_block_sounds();
const std::vector<std::string>& fall_sounds();

// Applies the sound settings of the battle when the scene has a manager.
void apply_sound_settings(const platform::GameObject& any);

}  // namespace units
