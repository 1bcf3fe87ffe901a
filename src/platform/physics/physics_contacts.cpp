// Touching pairs and the query index of PhysicsWorld. A pass tests each changed shape against
// the indexed shapes of the layers its layer meets, near its height, the way Box2D tests two
// sensors; pairs of shapes that did not change keep what they were.
#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.h"

namespace platform {

namespace {

// Box2D calls two shapes touching a little before their skins meet; bounds this much larger
// never miss such a pair.
constexpr float kTouchMargin = 1e-4f;

bool overlaps(const b2AABB& a, const b2AABB& b) {
    return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x &&
           a.lowerBound.y <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y;
}

// A shape as Box2D's distance test sees it: a core (an upright box, or a circle's centre as a
// box of no size) and a radius around it (the polygon skin, or the circle's radius).
struct Core {
    b2Vec2 centre, half;
    float radius;
};

template <class Slot>
Core core_of(const Slot& slot, b2Vec2 position) {
    if (slot.def.kind == ShapeKind::Box)
        return {position + slot.box.m_centroid,
                {slot.def.size.x / 2, slot.def.size.y / 2},
                slot.box.m_radius};
    return {position + slot.circle.m_p, {0, 0}, slot.circle.m_radius};
}

// b2TestOverlap for shapes that never rotate, in closed form: the distance between the cores
// against both radii, with Box2D's own tolerances.
bool cores_touch(const Core& a, const Core& b) {
    const float dx = std::max(0.0f, std::abs(a.centre.x - b.centre.x) - (a.half.x + b.half.x));
    const float dy = std::max(0.0f, std::abs(a.centre.y - b.centre.y) - (a.half.y + b.half.y));
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float radii = a.radius + b.radius;
    if (distance > radii && distance > b2_epsilon) return distance - radii < 10.0f * b2_epsilon;
    return true;
}

}  // namespace

void PhysicsWorld::Impl::mark_changed(uint32_t shape_index) {
    if (is_changed(shape_index)) return;
    if (shape_index >= changed_mark.size()) changed_mark.resize(shapes.size(), 0);
    changed_mark[shape_index] = kChangedMark;
    changed.push_back(shape_index);
}

void PhysicsWorld::Impl::refresh_bounds(uint32_t shape_index) {
    ShapeSlot& slot = shapes[shape_index];
    shape_changed(slot.def.layer);
    slot.shape().ComputeAABB(&slot.bounds, transform_of(slot), 0);
}

void PhysicsWorld::Impl::index_add(uint32_t shape_index) {
    ShapeSlot& slot = shapes[shape_index];
    shape_changed(slot.def.layer);
    slot.indexed = true;
    slot.band_lo = band_of(slot.bounds.lowerBound.y);
    slot.band_hi = band_of(slot.bounds.upperBound.y);
    const float width = slot.bounds.upperBound.x - slot.bounds.lowerBound.x;
    slot.wide = slot.band_hi - slot.band_lo >= kMaxBands || !(width <= kMaxWidth);
    if (slot.wide) {
        wide[static_cast<size_t>(slot.def.layer)].shapes.push_back(shape_index);
        return;
    }
    for (int b = slot.band_lo; b <= slot.band_hi; ++b) {
        Band& band = band_at(slot.def.layer, b);
        band.shapes.push_back(shape_index);
        band.max_width = std::max(band.max_width, width);
        band.sorted_at = 0;
    }
}

PhysicsWorld::Impl::Band& PhysicsWorld::Impl::band_at(int layer, int band) {
    LayerBands& l = layer_bands[static_cast<size_t>(layer)];
    if (l.list.empty()) {
        l.origin = band;
        l.list.resize(1);
    } else if (band < l.origin) {
        l.list.insert(l.list.begin(), static_cast<size_t>(l.origin - band), Band{});
        l.origin = band;
    } else if (band - l.origin >= static_cast<int>(l.list.size())) {
        l.list.resize(static_cast<size_t>(band - l.origin) + 1);
    }
    return l.list[static_cast<size_t>(band - l.origin)];
}

const PhysicsWorld::Impl::Band& PhysicsWorld::Impl::sorted(Band& band) const {
    if (band.sorted_at == move_epoch) return band;
    // Walkers keep their order from frame to frame, so this insertion sort is linear in
    // practice; widths are taken again on the way.
    std::vector<uint32_t>& list = band.shapes;
    float max_width = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const uint32_t moving = list[i];
        const b2AABB& box = shapes[moving].bounds;
        max_width = std::max(max_width, box.upperBound.x - box.lowerBound.x);
        size_t j = i;
        for (; j > 0 && shapes[list[j - 1]].bounds.lowerBound.x > box.lowerBound.x; --j)
            list[j] = list[j - 1];
        list[j] = moving;
    }
    band.max_width = max_width;
    band.sorted_at = move_epoch;
    return band;
}

void PhysicsWorld::Impl::index_remove(uint32_t shape_index) {
    ShapeSlot& slot = shapes[shape_index];
    if (!slot.indexed) return;
    shape_changed(slot.def.layer);
    // Erased in place, so a sorted band stays sorted.
    auto take_out = [shape_index](Band& band) {
        const auto it = std::find(band.shapes.begin(), band.shapes.end(), shape_index);
        if (it != band.shapes.end()) band.shapes.erase(it);
    };
    if (slot.wide) {
        take_out(wide[static_cast<size_t>(slot.def.layer)]);
    } else {
        for (int b = slot.band_lo; b <= slot.band_hi; ++b)
            if (Band* band = find_band(slot.def.layer, b)) take_out(*band);
    }
    slot.indexed = false;
    slot.wide = false;
    slot.band_lo = 0;
    slot.band_hi = -1;
}

void PhysicsWorld::Impl::contact_pass() {
    found.clear();
    for (uint32_t c : changed) {
        const ShapeSlot& mine = shapes[c];
        if (!mine.indexed) continue;
        b2AABB reach = mine.bounds;
        reach.lowerBound -= b2Vec2(kTouchMargin, kTouchMargin);
        reach.upperBound += b2Vec2(kTouchMargin, kTouchMargin);
        const Core my_core = core_of(mine, bodies[mine.body].position);
        for_each_indexed(matrix[static_cast<size_t>(mine.def.layer)], reach, [&](uint32_t x) {
            const ShapeSlot& other = shapes[x];
            // Shapes of one body never meet; a pair of two changed shapes is
            // tested from the lower index.
            if (x == c || other.body == mine.body || (x < c && is_changed(x)) ||
                !overlaps(other.bounds, reach))
                return;
            if (cores_touch(my_core, core_of(other, bodies[other.body].position)))
                found.push_back(pair_key(c, x));
        });
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());

    for (uint64_t key : found) {
        uint32_t a = static_cast<uint32_t>(key >> 32), b = static_cast<uint32_t>(key);
        const bool dropped = ((mark_of(a) | mark_of(b)) & kDroppedMark) != 0;
        if (!dropped && std::binary_search(touching.begin(), touching.end(), key)) continue;
        if (shapes[a].serial > shapes[b].serial) std::swap(a, b);
        pending.push_back({shapes[a].serial, shapes[b].serial, {shape_id(a), shape_id(b)}});
    }
    // Pairs of unchanged shapes carry over; a changed shape's pairs are the ones just found.
    next_touching.clear();
    for (uint64_t key : touching)
        if (!is_changed(static_cast<uint32_t>(key >> 32)) &&
            !is_changed(static_cast<uint32_t>(key)))
            next_touching.push_back(key);
    touching.clear();
    std::merge(next_touching.begin(), next_touching.end(), found.begin(), found.end(),
               std::back_inserter(touching));
    for (uint32_t c : changed) changed_mark[c] = 0;
    changed.clear();
}

void PhysicsWorld::Impl::collect_contacts() {
    std::sort(pending.begin(), pending.end(), [](const PendingContact& x, const PendingContact& y) {
        return x.serial_a != y.serial_a ? x.serial_a < y.serial_a : x.serial_b < y.serial_b;
    });
    begun.clear();
    for (const PendingContact& p : pending) begun.push_back(p.pair);
    pending.clear();
}

}  // namespace platform
