// Rays and point queries of PhysicsWorld, answered from the query index: only shapes on the
// asked-for layers near the query's height are looked at, their bounds first, then Box2D's
// exact test of the shape. The nearest (or newest) is chosen here.
#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.h"

namespace platform {

namespace {

// An unbounded ray still needs an end for the exact test; the field is far smaller.
constexpr float kUnboundedRay = 1.0e6f;

bool contains(const b2AABB& box, b2Vec2 p) {
    return box.lowerBound.x <= p.x && p.x <= box.upperBound.x && box.lowerBound.y <= p.y &&
           p.y <= box.upperBound.y;
}

bool overlaps(const b2AABB& a, const b2AABB& b) {
    return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x &&
           a.lowerBound.y <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y;
}

}  // namespace

std::optional<RayHit> PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float max_distance,
                                            uint32_t layer_mask) const {
    float length = direction.length();
    bool point_query = !(max_distance > 0) || !(length > 0) || !std::isfinite(length);
    // Exact ray tests miss shapes that contain their origin; those are the nearest of all.
    if (auto inside = shape_at_point(origin, layer_mask)) return RayHit{*inside, origin, 0};
    if (point_query) return std::nullopt;

    const Impl& w = *impl_;
    Vec2 unit = direction * (1 / length);
    float reach = std::min(max_distance, kUnboundedRay);
    b2RayCastInput input;
    input.p1 = {origin.x, origin.y};
    input.p2 = {origin.x + unit.x * reach, origin.y + unit.y * reach};
    input.maxFraction = 1;
    b2AABB segment;
    segment.lowerBound = b2Min(input.p1, input.p2);
    segment.upperBound = b2Max(input.p1, input.p2);

    float best = 2;
    uint64_t best_serial = 0;
    uint32_t best_index = 0;
    w.for_each_indexed(layer_mask, segment.lowerBound.y, segment.upperBound.y, [&](uint32_t s) {
        const Impl::ShapeSlot& slot = w.shapes[s];
        if (!overlaps(slot.fixture->GetAABB(0), segment)) return;
        b2RayCastOutput output;
        if (!slot.fixture->RayCast(&output, input, 0)) return;
        // Between shapes at the same distance the newest wins.
        if (output.fraction < best || (output.fraction == best && slot.serial > best_serial)) {
            best = output.fraction;
            best_serial = slot.serial;
            best_index = s;
        }
    });
    if (best_serial == 0) return std::nullopt;
    float distance = best * reach;
    return RayHit{w.shape_id(best_index), origin + unit * distance, distance};
}

std::optional<ShapeId> PhysicsWorld::shape_at_point(Vec2 point, uint32_t layer_mask) const {
    const Impl& w = *impl_;
    const b2Vec2 p{point.x, point.y};
    uint64_t newest_serial = 0;
    uint32_t newest = 0;
    w.for_each_indexed(layer_mask, p.y, p.y, [&](uint32_t s) {
        const Impl::ShapeSlot& slot = w.shapes[s];
        if (slot.serial <= newest_serial || !contains(slot.fixture->GetAABB(0), p) ||
            !slot.fixture->TestPoint(p))
            return;
        newest_serial = slot.serial;
        newest = s;
    });
    return newest_serial ? std::optional<ShapeId>(w.shape_id(newest)) : std::nullopt;
}

std::vector<ShapeId> PhysicsWorld::shapes_at_point(Vec2 point, uint32_t layer_mask) const {
    const Impl& w = *impl_;
    const b2Vec2 p{point.x, point.y};
    std::vector<ShapeId> found;
    w.for_each_indexed(layer_mask, p.y, p.y, [&](uint32_t s) {
        const Impl::ShapeSlot& slot = w.shapes[s];
        if (contains(slot.fixture->GetAABB(0), p) && slot.fixture->TestPoint(p))
            found.push_back(w.shape_id(s));
    });
    std::sort(found.begin(), found.end(), [&](ShapeId a, ShapeId b) {
        return w.shapes[a.index].serial > w.shapes[b.index].serial;
    });
    return found;
}

}  // namespace platform
