// The battle camera: an orthographic view of the world, 16:9, fitted to the canvas.
#pragma once

#include "platform/math.h"
#include "platform/ui.h"

namespace platform {

struct Camera {
    Vec2 center{0, 1.5f};
    float half_height = 10.5f;  // world units from the centre to the top edge

    float units_per_canvas_unit() const { return half_height * 2 / kCanvasSize.y; }
    Vec2 canvas_to_world(Vec2 canvas) const {
        float k = units_per_canvas_unit();
        return {center.x + (canvas.x - kCanvasSize.x / 2) * k,
                center.y + (canvas.y - kCanvasSize.y / 2) * k};
    }
    Vec2 world_to_canvas(Vec2 world) const {
        float k = units_per_canvas_unit();
        return {(world.x - center.x) / k + kCanvasSize.x / 2,
                (world.y - center.y) / k + kCanvasSize.y / 2};
    }
};

}  // namespace platform
