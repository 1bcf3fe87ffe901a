// A small reader and sampler of the game's rig files (assets/rigs/*.rig.json), for previews.
#pragma once

#include "raster.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace preview {

struct Key {
    float t = 0;
    float v = 0;       // rotate, alpha
    float x = 0, y = 0;  // translate, scale
    std::string image;   // image track
    std::string ease = "linear";
};

struct BoneTracks {
    std::vector<Key> rotate, translate, scale;
};

struct PartTracks {
    std::vector<Key> alpha, image;
};

struct Animation {
    float duration = 0;
    std::map<std::string, BoneTracks> bones;
    std::map<std::string, PartTracks> parts;
    std::vector<std::pair<float, std::string>> events;
};

struct Bone {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, sx = 1, sy = 1;
};

struct Part {
    std::string name;
    int bone = -1;
    std::string image;
    float x = 0, y = 0, rotation = 0, width = 1, height = 1, pivot_x = 0.5f, pivot_y = 0.5f;
    int order = 0;
    bool tint = true;
};

struct Rig {
    std::string name;
    std::vector<Bone> bones;
    std::vector<Part> parts;  // sorted for drawing: by order, ties by file order
    std::map<std::string, Animation> animations;
};

// Parses a rig file; problems (unknown parent, missing fields) go to errors.
std::optional<Rig> load_rig(const std::string& path, std::vector<std::string>& errors);

// Known easing curve names of the format.
bool is_known_ease(const std::string& name);
float ease(const std::string& name, float u);

// Draws the rig posed at time t of an animation (empty name: setup pose).
// world_to_canvas maps world units to canvas pixels; pixels_per_unit sizes the rasters.
bool draw_rig(Canvas& canvas, const std::string& assets_dir, const Rig& rig, const std::string& animation,
              float t, const Affine& world_to_canvas, float pixels_per_unit, SDL_Color tint,
              std::string& error);

}  // namespace preview
