// Helpers for placing things on the output: the world camera and the interface canvas mapped
// to output pixels, and what an affine map does to lengths.
#pragma once

#include <cmath>

#include "platform/anim/skeleton.h"
#include "platform/camera.h"
#include "platform/present/render_device.h"

namespace platform {

inline Vec2 apply_vector(const Affine2& m, Vec2 v) {
    return {m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y};
}

// How far a unit length stretches at most under `m`, for choosing a raster size.
inline float max_stretch(const Affine2& m) {
    const float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    return sx > sy ? sx : sy;
}

// World units to output pixels through the battle camera and the letterbox (y flips).
inline Affine2 world_to_pixels(const Camera& camera, const Letterbox& box) {
    const float k = 1.0f / camera.units_per_canvas_unit() * box.scale;
    const float tx =
        box.area.x +
        (kCanvasWidth / 2 - camera.center.x / camera.units_per_canvas_unit()) * box.scale;
    const float ty =
        box.area.y + box.area.h -
        (kCanvasHeight / 2 - camera.center.y / camera.units_per_canvas_unit()) * box.scale;
    return {k, 0, 0, -k, tx, ty};
}

// Canvas units (1920x1080, y up) to output pixels.
inline Affine2 canvas_to_pixels(const Letterbox& box) {
    return {box.scale, 0, 0, -box.scale, box.area.x, box.area.y + box.area.h};
}

}  // namespace platform
