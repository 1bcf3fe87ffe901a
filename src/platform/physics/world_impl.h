// Inside of PhysicsWorld: the Box2D world and the slot tables that back body and shape ids.
// Private to src/platform/physics/.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/physics/physics_world.h"

namespace platform {

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter {
    struct BodySlot {
        b2Body* body = nullptr;  // null while the slot is free
        uint64_t user = 0;
        uint32_t generation = 1;
        std::vector<uint32_t> shapes;
    };
    struct ShapeSlot {
        b2Fixture* fixture = nullptr;  // null while disabled or free
        ShapeDef def;
        uint32_t generation = 1;
        uint32_t body = 0;
        uint64_t serial = 0;  // creation order; 0 while the slot is free
    };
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
    void free_shape_slot(uint32_t shape_index);
    // Makes Box2D test the shape's pairs again after its layer or the matrix changed.
    void refilter(ShapeSlot& slot);
    int sub_step_count(float dt) const;
    void collect_contacts();

    // Query callbacks, in physics_queries.cpp.
    class PointQuery;
    class NearestRay;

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
};

}  // namespace platform
