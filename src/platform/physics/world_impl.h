// Inside of PhysicsWorld: the Box2D world and the slot tables that back body and shape ids.
// Private to src/platform/physics/.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/physics_world.h"

namespace platform {

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter {
    struct BodySlot {
        b2Body* body = nullptr;  // null while the slot is free
        uint64_t user = 0;
        uint32_t generation = 1;
        std::vector<uint32_t> shapes;
        b2Vec2 velocity{0, 0};  // ours: Box2D never integrates
        bool awake = false;     // in the awake list for the next contact pass
    };
    struct ShapeSlot {
        b2Fixture* fixture = nullptr;  // null while disabled or free
        ShapeDef def;
        uint32_t generation = 1;
        uint32_t body = 0;
        uint64_t serial = 0;  // creation order; 0 while the slot is free
        // Where the query index holds the shape: bands band_lo..band_hi of its layer, or the
        // layer's wide list. Only shapes with a fixture are indexed.
        int band_lo = 0, band_hi = -1;
        bool wide = false;
    };

    // Query index: the enabled shapes of each layer by horizontal bands of kBandHeight, so a
    // ray or point query looks only at shapes of its layers near its height. Lanes are
    // horizontal, so a lane's shapes sit in one or two bands.
    static constexpr float kBandHeight = 1.0f;
    // A shape taller than this many bands is kept in its layer's wide list instead.
    static constexpr int kMaxBands = 16;
    static int band_of(float y) {
        const float b = std::floor(y / kBandHeight);
        return b < -1e6f ? -1000000 : (b > 1e6f ? 1000000 : static_cast<int>(b));
    }
    static uint64_t band_key(int layer, int band) {
        return (uint64_t(uint32_t(layer)) << 32) | uint32_t(band);
    }
    // A contact start as Box2D reported it, with the creation order that sorts it.
    struct PendingContact {
        uint64_t serial_a, serial_b;
        ContactBegin pair;
    };

    Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() override;

    BodySlot* body(BodyId id);
    const BodySlot* body(BodyId id) const;
    ShapeSlot* shape(ShapeId id);
    const ShapeSlot* shape(ShapeId id) const;
    ShapeId shape_id(uint32_t index) const { return {index, shapes[index].generation}; }
    const ShapeSlot& slot_of(b2Fixture& fixture) const {
        return shapes[static_cast<uint32_t>(fixture.GetUserData().pointer)];
    }
    bool layer_in(uint32_t mask, int layer) const { return (mask >> layer) & 1u; }

    void create_fixture(uint32_t shape_index);
    void destroy_fixture(ShapeSlot& slot);
    // Contacts are tested only where something changed: a body whose place or shapes changed
    // is woken for the next pass and put back to sleep after it.
    void wake(uint32_t body_index);
    void contact_pass();
    // Places a body; its shapes' bounds and index bands follow.
    void place(uint32_t body_index, b2Vec2 position);
    void index_add(uint32_t shape_index);
    void index_remove(uint32_t shape_index);
    void index_follow(uint32_t body_index);
    // Calls f(shape index) for every indexed shape on a layer of `mask` whose band range meets
    // y_lo..y_hi; a shape may come more than once when the range spans several bands.
    template <class F>
    void for_each_indexed(uint32_t mask, float y_lo, float y_hi, F&& f) const;
    void free_shape_slot(uint32_t shape_index);
    // Makes Box2D test the shape's pairs again after its layer or the matrix changed.
    void refilter(ShapeSlot& slot);
    int sub_step_count(float dt) const;
    void collect_contacts();

    // b2ContactListener: queue only; the world is locked here.
    void BeginContact(b2Contact* contact) override;
    // b2ContactFilter: the layer matrix, consulted when two shapes' bounds start to overlap.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    std::unique_ptr<b2World> world;
    std::vector<BodySlot> bodies;
    std::vector<ShapeSlot> shapes;
    std::vector<uint32_t> free_bodies, free_shapes;
    size_t live_bodies = 0, live_shapes = 0;
    uint64_t next_serial = 1;
    std::array<uint32_t, kLayerCount> matrix;
    std::vector<PendingContact> pending;
    std::vector<ContactBegin> begun;
    std::vector<uint32_t> awake_bodies;
    std::unordered_map<uint64_t, std::vector<uint32_t>> bands;  // by band_key
    std::array<std::vector<uint32_t>, kLayerCount> wide;
};

template <class F>
void PhysicsWorld::Impl::for_each_indexed(uint32_t mask, float y_lo, float y_hi, F&& f) const {
    const int lo = band_of(y_lo), hi = band_of(y_hi);
    for (uint32_t rest = mask; rest != 0; rest &= rest - 1) {
        const int layer = std::countr_zero(rest);
        for (uint32_t s : wide[static_cast<size_t>(layer)]) f(s);
        if (hi - lo >= kMaxBands) {
            // A tall query: every banded shape of the layer, each once.
            for (const auto& [key, list] : bands)
                if (static_cast<int>(key >> 32) == layer)
                    for (uint32_t s : list)
                        if (static_cast<int>(static_cast<uint32_t>(key)) == shapes[s].band_lo) f(s);
            continue;
        }
        for (int band = lo; band <= hi; ++band) {
            const auto it = bands.find(band_key(layer, band));
            if (it == bands.end()) continue;
            for (uint32_t s : it->second) f(s);
        }
    }
}

}  // namespace platform
