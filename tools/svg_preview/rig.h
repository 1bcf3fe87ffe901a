// Rigs for previews: read and posed by the game's own rig code (src/platform/anim), drawn here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/anim/rig.h"
#include "raster.h"

namespace preview {

using platform::Rig;

// Reads a rig file with the game's reader; its message goes to errors on failure.
std::optional<Rig> load_rig(const std::string& path, std::vector<std::string>& errors);

// Seconds of a named animation, or a negative value when the rig has none of that name.
float animation_duration(const Rig& rig, const std::string& animation);

// Every image a rig may show: its parts' pictures and those its image keys swap in.
std::vector<std::string> rig_images(const Rig& rig);

// Draws the rig posed at time t of an animation (empty name: setup pose).
// world_to_canvas maps world units to canvas pixels; pixels_per_unit sizes the rasters.
bool draw_rig(Canvas& canvas, const std::string& assets_dir, const Rig& rig,
              const std::string& animation, float t, const Affine& world_to_canvas,
              float pixels_per_unit, SDL_Color tint, std::string& error);

}  // namespace preview
