// Inside of PhysicsWorld: the slot tables that back body and shape ids, the query index and the
// touching pairs. Shapes are Box2D shapes, and touching, rays and points are Box2D's exact tests;
// pairs are found here, per layer, so shapes on layers that never meet never cost a test.
// Private to src/platform/physics/.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "platform/physics/physics_world.h"

namespace platform {

struct PhysicsWorld::Impl {
    // A body's shapes, in the order they were added. Most bodies have one or two, kept in the
    // slot itself, so a body slot made when the crowd reaches a new size allocates nothing.
    class ShapeList {
      public:
        const uint32_t* begin() const { return spilled_ ? more_.data() : in_place_.data(); }
        const uint32_t* end() const { return begin() + count_; }
        void push_back(uint32_t shape) {
            if (!spilled_ && count_ < kInPlace) {
                in_place_[count_++] = shape;
                return;
            }
            if (!spilled_) {
                more_.assign(in_place_.begin(), in_place_.begin() + count_);
                spilled_ = true;
            }
            more_.push_back(shape);
            ++count_;
        }
        void erase(uint32_t shape) {
            if (spilled_) {
                std::erase(more_, shape);
                count_ = static_cast<uint32_t>(more_.size());
                return;
            }
            const auto last = std::remove(in_place_.begin(), in_place_.begin() + count_, shape);
            count_ = static_cast<uint32_t>(last - in_place_.begin());
        }
        void clear() {
            more_.clear();
            count_ = 0;
        }

      private:
        static constexpr uint32_t kInPlace = 4;
        std::array<uint32_t, kInPlace> in_place_{};
        std::vector<uint32_t> more_;  // every shape, once there were more than kInPlace
        uint32_t count_ = 0;
        bool spilled_ = false;
    };
    struct BodySlot {
        bool live = false;
        uint64_t user = 0;
        uint32_t generation = 1;
        ShapeList shapes;
        b2Vec2 position{0, 0};
        b2Vec2 velocity{0, 0};
    };
    struct ShapeSlot {
        ShapeDef def;
        uint32_t generation = 1;
        uint32_t body = 0;
        uint64_t serial = 0;  // creation order; 0 while the slot is free
        void* owner = nullptr;
        b2PolygonShape box;
        b2CircleShape circle;
        b2AABB bounds{};  // Box2D's tight bounds (with its polygon skin) at the body's place
        // Where the index holds the shape: bands band_lo..band_hi of its layer, or the layer's
        // wide list. Only live, enabled shapes are indexed.
        bool indexed = false;
        bool wide = false;
        int band_lo = 0, band_hi = -1;

        const b2Shape& shape() const {
            return def.kind == ShapeKind::Box ? static_cast<const b2Shape&>(box) : circle;
        }
    };
    // A contact start, with the creation order that sorts it.
    struct PendingContact {
        uint64_t serial_a, serial_b;
        ContactBegin pair;
    };

    // Query index: the enabled shapes of each layer by horizontal bands of kBandHeight, each
    // band sorted by the left edge of its shapes' bounds, so a query or a moving shape looks
    // only at shapes of the layers it meets near its place. Lanes are horizontal, so a lane's
    // shapes sit in one or two bands, in order along the lane.
    static constexpr float kBandHeight = 1.0f;
    // A shape taller than this many bands, or wider than kMaxWidth, is kept in its layer's
    // wide list instead, which every query of the layer walks.
    static constexpr int kMaxBands = 16;
    static constexpr float kMaxWidth = 8.0f;
    struct Band {
        std::vector<uint32_t> shapes;
        float max_width = 0;     // of the shapes' bounds, never less
        uint64_t sorted_at = 0;  // the move_epoch when last sorted; 0: out of order
    };
    // Heights beyond +-kBandLimit bands (and NaN) share the outermost bands.
    static constexpr int kBandLimit = 4096;
    static int band_of(float y) {
        const float b = std::floor(y / kBandHeight);
        if (!(b >= -kBandLimit)) return -kBandLimit;
        return b > kBandLimit ? kBandLimit : static_cast<int>(b);
    }
    static uint64_t pair_key(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
    }

    const BodySlot* body(BodyId id) const;
    BodySlot* body(BodyId id);
    const ShapeSlot* shape(ShapeId id) const;
    ShapeSlot* shape(ShapeId id);
    ShapeId shape_id(uint32_t index) const { return {index, shapes[index].generation}; }
    bool layer_in(uint32_t mask, int layer) const { return (mask >> layer) & 1u; }
    b2Transform transform_of(const ShapeSlot& slot) const {
        b2Transform xf;
        xf.Set(bodies[slot.body].position, 0);
        return xf;
    }

    // Shapes, in physics_world.cpp.
    void build_shape(ShapeSlot& slot);
    void free_shape_slot(uint32_t shape_index);
    void enable(uint32_t shape_index);
    void disable(uint32_t shape_index);
    int sub_step_count(float dt) const;
    // Places a body; its shapes' bounds and index bands follow, and they are tested again.
    void place(uint32_t body_index, b2Vec2 position);

    // Contacts and the index, in physics_contacts.cpp.
    void mark_changed(uint32_t shape_index);
    void refresh_bounds(uint32_t shape_index);
    void index_add(uint32_t shape_index);
    void index_remove(uint32_t shape_index);
    // Tests every pair of a changed shape with the shapes its layer meets; pairs of unchanged
    // shapes keep their state. Starts are queued in `pending`.
    void contact_pass();
    void collect_contacts();
    // A layer's bands from `origin` up, grown as shapes arrive.
    struct LayerBands {
        int origin = 0;
        std::vector<Band> list;
    };
    Band* find_band(int layer, int band) const {
        LayerBands& l = layer_bands[static_cast<size_t>(layer)];
        const long i = static_cast<long>(band) - l.origin;
        return i >= 0 && i < static_cast<long>(l.list.size()) ? &l.list[static_cast<size_t>(i)]
                                                              : nullptr;
    }
    Band& band_at(int layer, int band);
    // The band, in order of left edges (sorted now if anything moved since it last was).
    const Band& sorted(Band& band) const;
    // Calls f(shape index) for every indexed shape on a layer of `mask` whose bounds may meet
    // `box`; a shape may come more than once when the box spans several bands.
    template <class F>
    void for_each_indexed(uint32_t mask, const b2AABB& box, F&& f) const;
    // Calls f(band) for each band of a layer of `mask` that meets y_lo..y_hi, and f(wide list,
    // as a band of unlimited width) for each layer; tall ranges get every band of the layer.
    template <class F>
    void for_each_band(uint32_t mask, float y_lo, float y_hi, F&& f) const;

    std::vector<BodySlot> bodies;
    std::vector<ShapeSlot> shapes;
    std::vector<uint32_t> free_bodies, free_shapes;
    size_t live_bodies = 0, live_shapes = 0;
    uint64_t next_serial = 1;
    std::array<uint32_t, kLayerCount> matrix;
    mutable std::array<LayerBands, kLayerCount> layer_bands;
    mutable std::array<Band, kLayerCount> wide;
    uint64_t move_epoch = 1;  // counts placements: bands sorted before it are out of order
    std::vector<uint32_t> changed;
    // By shape index: kChangedMark while the shape is in `changed`, with kDroppedMark when it
    // was disabled since the last pass (its old pairs are over even where it touches again).
    // Kept apart from the slots so the walk over every touching pair reads a small dense array
    // instead of two slots a pair.
    static constexpr uint8_t kChangedMark = 1, kDroppedMark = 2;
    std::vector<uint8_t> changed_mark;
    uint8_t mark_of(uint32_t shape_index) const {
        return shape_index < changed_mark.size() ? changed_mark[shape_index] : 0;
    }
    bool is_changed(uint32_t shape_index) const { return mark_of(shape_index) != 0; }
    std::vector<uint64_t> touching;              // pair_key of every touching pair, sorted
    std::vector<uint64_t> found, next_touching;  // scratch of contact_pass, kept for capacity
    std::vector<PendingContact> pending;
    std::vector<ContactBegin> begun;

    // Horizontal rays (the lanes' look-outs) are answered from a list of the shapes that cross
    // their line, made once per line, mask and direction while no shape changes (once a frame
    // in a battle) and sorted along the ray, so a ray stops at its first candidate farther than
    // its best hit. A line is made again once a shape on one of its mask's layers changed its
    // bounds or indexing: an arrow shot on a layer of its own leaves the soldiers' lines be.
    struct LineEntry {
        float near, far;  // the bounds' extent along the ray: where it enters, where it leaves
        uint64_t serial;  // of the shape, for the order of entries that enter together
        uint32_t shape;
        // One past the last of the entries after this one that enter with it and are alike it
        // (see alike_along): once this entry is a ray's best hit, they can at most tie with it,
        // older, and the walk goes on past them.
        uint32_t run_end;
    };
    struct Line {
        float y = 0;
        uint32_t mask = 0;
        float sign = 0;  // +1 rightward, -1 leftward
        uint64_t epoch = 0;
        float max_extent = 0;
        std::vector<LineEntry> entries;  // by `near`, then the newest first
        // The last answers along the line, kept while it is fresh: the archers of a lane stand
        // where they stopped, many at one place, and ask the same ray every frame.
        struct Answer {
            float from = 0, to = 0;  // the ray's ends along the line
            bool inside = false;     // a shape holds the origin
            uint32_t shape = 0;      // the shape hit, when `hit`
            float fraction = 0;
            bool hit = false;
        };
        static constexpr size_t kAnswers = 4;
        std::array<Answer, kAnswers> answers{};
        size_t answer_count = 0, next_answer = 0;
    };
    Line& line(float y, uint32_t mask, float sign) const;
    // Whether a horizontal ray (rightward for sign > 0) meets two shapes at exactly the same
    // distance whenever it meets both: boxes on bodies at the same x whose facing sides lie at
    // the same x, as the exact test reads them (it works in the body's frame, never rotated).
    bool alike_along(const ShapeSlot& a, const ShapeSlot& b, float sign) const;
    uint64_t shape_epoch = 1;                         // counts changes of bounds and indexing
    std::array<uint64_t, kLayerCount> layer_epoch{};  // shape_epoch at each layer's last change
    void shape_changed(int layer) { layer_epoch[static_cast<size_t>(layer)] = ++shape_epoch; }
    mutable std::vector<Line> lines;
    mutable size_t next_line = 0;  // the slot a new line takes once every slot is in use
};

template <class F>
void PhysicsWorld::Impl::for_each_band(uint32_t mask, float y_lo, float y_hi, F&& f) const {
    const int lo = band_of(y_lo), hi = band_of(y_hi);
    for (uint32_t rest = mask; rest != 0; rest &= rest - 1) {
        const int layer = std::countr_zero(rest);
        Band& wide_list = wide[static_cast<size_t>(layer)];
        if (!wide_list.shapes.empty()) f(wide_list, true);
        if (hi - lo >= kMaxBands) {
            for (Band& band : layer_bands[static_cast<size_t>(layer)].list)
                if (!band.shapes.empty()) f(band, false);
            continue;
        }
        for (int b = lo; b <= hi; ++b)
            if (Band* band = find_band(layer, b); band && !band->shapes.empty()) f(*band, false);
    }
}

template <class F>
void PhysicsWorld::Impl::for_each_indexed(uint32_t mask, const b2AABB& box, F&& f) const {
    for_each_band(mask, box.lowerBound.y, box.upperBound.y, [&](Band& band, bool wide_list) {
        if (wide_list) {
            for (uint32_t s : band.shapes) f(s);
            return;
        }
        const Band& in_order = sorted(band);
        // Left edges from box.lower - max_width on could reach the box; past box.upper none.
        const float from = box.lowerBound.x - in_order.max_width;
        auto it = std::lower_bound(
            in_order.shapes.begin(), in_order.shapes.end(), from,
            [this](uint32_t s, float x) { return shapes[s].bounds.lowerBound.x < x; });
        for (; it != in_order.shapes.end(); ++it) {
            if (shapes[*it].bounds.lowerBound.x > box.upperBound.x) break;
            f(*it);
        }
    });
}

}  // namespace platform
