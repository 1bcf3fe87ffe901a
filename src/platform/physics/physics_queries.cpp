// Rays and point queries of PhysicsWorld, answered from the query index: only shapes on the
// asked-for layers near the query's height are looked at, their bounds first, then Box2D's
// exact test of the shape. The nearest (or newest) is chosen here.
#include <algorithm>
#include <bit>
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

// Where the segment p1 + t * d, t in 0..1, enters the box; false when it misses it. A shape's
// exact hit is never nearer than its bounds'.
bool enters_at(const b2AABB& box, b2Vec2 p1, b2Vec2 d, float& t_enter) {
    float lo = 0, hi = 1;
    const float from[2] = {p1.x, p1.y}, delta[2] = {d.x, d.y};
    const float low[2] = {box.lowerBound.x, box.lowerBound.y};
    const float high[2] = {box.upperBound.x, box.upperBound.y};
    for (int axis = 0; axis < 2; ++axis) {
        if (delta[axis] == 0) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) return false;
            continue;
        }
        float t1 = (low[axis] - from[axis]) / delta[axis];
        float t2 = (high[axis] - from[axis]) / delta[axis];
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return false;
    }
    t_enter = lo;
    return true;
}

// Lines kept at once; a battle has a lane's look-out height per side of the fight.
constexpr size_t kMaxLines = 32;

}  // namespace

PhysicsWorld::Impl::Line& PhysicsWorld::Impl::line(float y, uint32_t mask, float sign) const {
    Line* slot = nullptr;
    for (Line& l : lines)
        if (l.y == y && l.mask == mask && l.sign == sign) {
            bool fresh = true;
            for (uint32_t rest = mask; rest != 0 && fresh; rest &= rest - 1)
                fresh = layer_epoch[static_cast<size_t>(std::countr_zero(rest))] <= l.epoch;
            if (fresh) return l;
            slot = &l;
            break;
        }
    if (!slot) {
        if (lines.size() < kMaxLines) {
            slot = &lines.emplace_back();
        } else {
            slot = &lines[next_line];
            next_line = (next_line + 1) % kMaxLines;
        }
    }
    Line& l = *slot;
    l.y = y;
    l.mask = mask;
    l.sign = sign;
    l.epoch = shape_epoch;
    l.max_extent = 0;
    l.entries.clear();
    l.answer_count = 0;
    l.next_answer = 0;
    // Every indexed shape whose bounds the line crosses; a band holds a shape once. A band is
    // walked in order of left edges (backwards for a leftward line), so a line of one band is
    // close to its order already and an insertion sort puts it right in about one pass.
    int runs = 0;
    for_each_band(mask, y, y, [&](Band& band, bool wide_list) {
        ++runs;
        const std::vector<uint32_t>& list = wide_list ? band.shapes : sorted(band).shapes;
        for (size_t k = 0; k < list.size(); ++k) {
            const uint32_t s = sign > 0 ? list[k] : list[list.size() - 1 - k];
            const b2AABB& box = shapes[s].bounds;
            if (box.lowerBound.y > y || y > box.upperBound.y) continue;
            const float a = sign * box.lowerBound.x, b = sign * box.upperBound.x;
            l.entries.push_back({std::min(a, b), std::max(a, b), shapes[s].serial, s, 0});
            l.max_extent = std::max(l.max_extent, std::abs(b - a));
        }
    });
    // Serials are unique, so the order is total and either sort gives the same line.
    auto before = [](const LineEntry& a, const LineEntry& b) {
        return a.near < b.near || (a.near == b.near && a.serial > b.serial);
    };
    if (runs > 1) {
        std::sort(l.entries.begin(), l.entries.end(), before);
    } else {
        for (size_t i = 1; i < l.entries.size(); ++i) {
            const LineEntry moving = l.entries[i];
            size_t j = i;
            for (; j > 0 && before(moving, l.entries[j - 1]); --j) l.entries[j] = l.entries[j - 1];
            l.entries[j] = moving;
        }
    }
    // Alike is the same body x and facing side, so an entry's run goes on where the next one's
    // does when the two are alike.
    const auto count = static_cast<uint32_t>(l.entries.size());
    for (uint32_t i = count; i-- > 0;) {
        LineEntry& e = l.entries[i];
        e.run_end = i + 1;
        if (i + 1 == count) continue;
        const LineEntry& next = l.entries[i + 1];
        if (next.near == e.near && alike_along(shapes[next.shape], shapes[e.shape], sign))
            e.run_end = next.run_end;
    }
    return l;
}

bool PhysicsWorld::Impl::alike_along(const ShapeSlot& a, const ShapeSlot& b, float sign) const {
    if (a.def.kind != ShapeKind::Box || b.def.kind != ShapeKind::Box) return false;
    if (bodies[a.body].position.x != bodies[b.body].position.x) return false;
    // The x of the side a ray along the line meets first: the left one for a rightward ray.
    auto facing = [sign](const b2PolygonShape& box) {
        float x = box.m_vertices[0].x;
        for (int v = 1; v < box.m_count; ++v)
            x = sign > 0 ? std::min(x, box.m_vertices[v].x) : std::max(x, box.m_vertices[v].x);
        return x;
    };
    return facing(a.box) == facing(b.box);
}

std::optional<RayHit> PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float max_distance,
                                            uint32_t layer_mask) const {
    float length = direction.length();
    bool point_query = !(max_distance > 0) || !(length > 0) || !std::isfinite(length);
    if (point_query) {
        if (auto inside = shape_at_point(origin, layer_mask)) return RayHit{*inside, origin, 0};
        return std::nullopt;
    }

    const Impl& w = *impl_;
    Vec2 unit = direction * (1 / length);
    float reach = std::min(max_distance, kUnboundedRay);
    b2RayCastInput input;
    input.p1 = {origin.x, origin.y};
    input.p2 = {origin.x + unit.x * reach, origin.y + unit.y * reach};
    input.maxFraction = 1;
    const b2AABB segment{b2Min(input.p1, input.p2), b2Max(input.p1, input.p2)};

    // Exact ray tests miss shapes that contain the origin; those are the nearest of all, the
    // newest of them first. Found in the same walk as the hits.
    const b2Vec2 d = input.p2 - input.p1;
    float best = 2;
    uint64_t best_serial = 0, inside_serial = 0;
    uint32_t best_index = 0, inside_index = 0;
    auto test = [&](uint32_t s) {
        const Impl::ShapeSlot& slot = w.shapes[s];
        const b2AABB& box = slot.bounds;
        if (contains(box, input.p1) && slot.shape().TestPoint(w.transform_of(slot), input.p1)) {
            if (slot.serial > inside_serial) {
                inside_serial = slot.serial;
                inside_index = s;
            }
            return;
        }
        float t_enter = 0;
        if (inside_serial != 0 || !enters_at(box, input.p1, d, t_enter) || t_enter > best) return;
        b2RayCastOutput output;
        if (!slot.shape().RayCast(&output, input, w.transform_of(slot), 0)) return;
        // Between shapes at the same distance the newest wins.
        if (output.fraction < best || (output.fraction == best && slot.serial > best_serial)) {
            best = output.fraction;
            best_serial = slot.serial;
            best_index = s;
        }
    };
    if (d.y == 0) {
        // Along the line: first the shapes whose bounds hold the origin's place on it (within
        // the widest extent behind it), then those ahead, nearest first, until one lies past the
        // ray's end or cannot beat the best hit.
        const float sign = d.x > 0 ? 1.0f : -1.0f;
        Impl::Line& l = w.line(input.p1.y, layer_mask, sign);
        auto answer = [&](const Impl::Line::Answer& a) -> std::optional<RayHit> {
            if (a.inside) return RayHit{w.shape_id(a.shape), origin, 0};
            if (!a.hit) return std::nullopt;
            const float distance = a.fraction * reach;
            return RayHit{w.shape_id(a.shape), origin + unit * distance, distance};
        };
        for (size_t k = 0; k < l.answer_count; ++k)
            if (l.answers[k].from == input.p1.x && l.answers[k].to == input.p2.x)
                return answer(l.answers[k]);
        const float at = sign * input.p1.x, span = std::abs(d.x);
        const auto ahead =
            std::upper_bound(l.entries.begin(), l.entries.end(), at,
                             [](float u, const Impl::LineEntry& e) { return u < e.near; });
        for (auto it = ahead; it != l.entries.begin();) {
            --it;
            if (it->near < at - l.max_extent) break;
            if (it->far >= at) test(it->shape);
        }
        for (auto it = ahead; it != l.entries.end();) {
            const float limit = inside_serial != 0 ? 0 : std::min(best, 1.0f);
            if ((it->near - at) / span > limit) break;
            // A box alike the best hit's but older can at most tie, and a tie goes to the
            // newer: in a column of alike units only the newest the ray meets is tested.
            // Shapes ahead never hold the origin.
            if (best_serial != 0 && it->serial < best_serial &&
                w.alike_along(w.shapes[it->shape], w.shapes[best_index], sign)) {
                ++it;
                continue;
            }
            test(it->shape);
            // The best now, its run behind it would all be passed over by the test above.
            const bool now_best = inside_serial == 0 && best_serial == it->serial;
            it = now_best ? l.entries.begin() + it->run_end : it + 1;
        }
        Impl::Line::Answer& a = l.answers[l.next_answer];
        l.next_answer = (l.next_answer + 1) % Impl::Line::kAnswers;
        l.answer_count = std::min(l.answer_count + 1, Impl::Line::kAnswers);
        a = {input.p1.x,
             input.p2.x,
             inside_serial != 0,
             inside_serial != 0 ? inside_index : best_index,
             best,
             best_serial != 0};
        return answer(a);
    }
    // Along a band in order from the origin, a shape whose left edge says it cannot be nearer
    // than the best hit ends the walk: every later one is farther still.
    w.for_each_band(
        layer_mask, segment.lowerBound.y, segment.upperBound.y,
        [&](Impl::Band& band, bool wide_list) {
            if (wide_list || d.x == 0) {
                for (uint32_t s : band.shapes) test(s);
                return;
            }
            const Impl::Band& in_order = w.sorted(band);
            const auto& list = in_order.shapes;
            auto left_edge = [&](size_t i) { return w.shapes[list[i]].bounds.lowerBound.x; };
            const float width = in_order.max_width;
            if (d.x > 0) {
                const float from = segment.lowerBound.x - width;
                size_t i = static_cast<size_t>(
                    std::lower_bound(
                        list.begin(), list.end(), from,
                        [&](uint32_t s, float x) { return w.shapes[s].bounds.lowerBound.x < x; }) -
                    list.begin());
                for (; i < list.size(); ++i) {
                    // Once a shape holds the origin, only others holding it count.
                    const float limit = inside_serial != 0 ? 0 : best;
                    if ((left_edge(i) - input.p1.x) / d.x > limit) break;
                    if (left_edge(i) > segment.upperBound.x) break;
                    test(list[i]);
                }
            } else {
                size_t i = static_cast<size_t>(
                    std::upper_bound(
                        list.begin(), list.end(), segment.upperBound.x,
                        [&](float x, uint32_t s) { return x < w.shapes[s].bounds.lowerBound.x; }) -
                    list.begin());
                while (i-- > 0) {
                    const float right_most = left_edge(i) + width;
                    if (right_most < segment.lowerBound.x) break;
                    const float limit = inside_serial != 0 ? 0 : best;
                    if ((right_most - input.p1.x) / d.x > limit) break;
                    test(list[i]);
                }
            }
        });
    if (inside_serial != 0) return RayHit{w.shape_id(inside_index), origin, 0};
    if (best_serial == 0) return std::nullopt;
    float distance = best * reach;
    return RayHit{w.shape_id(best_index), origin + unit * distance, distance};
}

std::optional<ShapeId> PhysicsWorld::shape_at_point(Vec2 point, uint32_t layer_mask) const {
    const Impl& w = *impl_;
    const b2Vec2 p{point.x, point.y};
    uint64_t newest_serial = 0;
    uint32_t newest = 0;
    const b2AABB at{p, p};
    w.for_each_indexed(layer_mask, at, [&](uint32_t s) {
        const Impl::ShapeSlot& slot = w.shapes[s];
        if (slot.serial <= newest_serial || !contains(slot.bounds, p) ||
            !slot.shape().TestPoint(w.transform_of(slot), p))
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
    const b2AABB at{p, p};
    w.for_each_indexed(layer_mask, at, [&](uint32_t s) {
        const Impl::ShapeSlot& slot = w.shapes[s];
        if (contains(slot.bounds, p) && slot.shape().TestPoint(w.transform_of(slot), p))
            found.push_back(w.shape_id(s));
    });
    std::sort(found.begin(), found.end(), [&](ShapeId a, ShapeId b) {
        return w.shapes[a.index].serial > w.shapes[b.index].serial;
    });
    return found;
}

}  // namespace platform
