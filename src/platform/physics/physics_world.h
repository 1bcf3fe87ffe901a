// A 2D world of trigger shapes on moving bodies: contact starts, rays and point queries.
// It knows nothing of scene objects; bodies and shapes carry an opaque `user` value instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math.h"

namespace platform {

// Handles with a generation counter: a handle outlives its body or shape and then simply
// stops being valid. `operator bool` tells a handle that was handed out from the default
// (empty) one; `PhysicsWorld::valid` tells whether its object still exists.
struct BodyId {
    uint32_t index = 0, generation = 0;
    friend constexpr bool operator==(BodyId, BodyId) = default;
    constexpr explicit operator bool() const { return generation != 0; }
};

struct ShapeId {
    uint32_t index = 0, generation = 0;
    friend constexpr bool operator==(ShapeId, ShapeId) = default;
    constexpr explicit operator bool() const { return generation != 0; }
};

enum class ShapeKind { Box, Circle };

// Use with designated initializers: `world.add_shape(body, {.size = {2, 1}, .layer = 3})`.
struct ShapeDef {
    ShapeKind kind = ShapeKind::Box;
    Vec2 offset{};        // centre relative to the body
    Vec2 size{1, 1};      // box: full width and height
    float radius = 0.5f;  // circle
    int layer = 0;        // physics layer, 0..31
    bool enabled = true;
    uint64_t user = 0;  // the owner's id, opaque here
};

// A contact that started between two shapes; `a` is the one created earlier.
struct ContactBegin {
    ShapeId a, b;
    friend constexpr bool operator==(ContactBegin, ContactBegin) = default;
};

struct RayHit {
    ShapeId shape;
    Vec2 point;
    float distance = 0;  // world units from the ray's origin
};

// Every shape is a trigger: shapes overlap freely and only report when they start to touch.
// Bodies never rotate and feel no gravity; each is either placed by `set_position` or carried
// by its velocity through `step`. A step tests only the shapes that moved or changed, against
// the shapes of the layers theirs meets, so shapes at rest and layers that never meet cost
// nothing; rays and point queries look only at shapes of their layers near them.
//
// Calls with ids of destroyed bodies or shapes are ignored (queries return nothing), so it
// is safe to destroy things while walking the contacts of the last step.
class PhysicsWorld {
  public:
    static constexpr int kLayerCount = 32;
    // Longest sub-step of `step`; a longer frame is split so fast shapes do not jump over
    // thin ones.
    static constexpr float kMaxSubStep = 1.0f / 60.0f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // A symmetric matrix of which layers meet; all pairs do at first. Shapes on layers that
    // do not meet never make contacts and are skipped by the broad phase. Takes effect for
    // overlapping shapes at the next step.
    void set_layers_collide(int layer_a, int layer_b, bool collide);
    [[nodiscard]] bool layers_collide(int layer_a, int layer_b) const;

    BodyId create_body(Vec2 position, uint64_t user);
    // Destroys the body's shapes too; they report no contacts after this.
    void destroy_body(BodyId body);

    ShapeId add_shape(BodyId body, const ShapeDef& def);
    void remove_shape(ShapeId shape);
    // A disabled shape touches nothing and is invisible to queries. Enabling it again while
    // it overlaps another shape starts a new contact with it.
    void set_shape_enabled(ShapeId shape, bool enabled);
    [[nodiscard]] bool shape_enabled(ShapeId shape) const;
    void set_shape_layer(ShapeId shape, int layer);
    // Changes the size and offset of a shape (kind, layer and enabled flag stay). Its contacts
    // go on: a shape that grows over another starts a contact, one that keeps touching does not.
    void set_shape_geometry(ShapeId shape, const ShapeDef& geometry);
    [[nodiscard]] ShapeDef shape_def(ShapeId shape) const;
    [[nodiscard]] int shape_layer(ShapeId shape) const;

    // Places the body at once (a teleport); overlaps at the new place start contacts at the
    // next step, which leaves the body where it was put.
    void set_position(BodyId body, Vec2 position);
    [[nodiscard]] Vec2 position(BodyId body) const;
    // World units per second; the body moves by it during `step`.
    void set_velocity(BodyId body, Vec2 velocity);
    [[nodiscard]] Vec2 velocity(BodyId body) const;

    // Advances by dt seconds in sub-steps of at most kMaxSubStep, and more when a moving
    // body would otherwise travel farther than its own size in one sub-step. dt may be 0
    // (paused): nothing moves, but new overlaps still start contacts.
    void step(float dt);
    // The contacts that started during the last `step`, each pair once, sorted by the
    // creation order of (a, b). Shapes named here may have been destroyed since.
    [[nodiscard]] const std::vector<ContactBegin>& contacts_begun() const;

    // The nearest enabled shape on a layer of `layer_mask` that the ray meets within
    // max_distance world units (which may be infinity). `direction` need not be unit length.
    // A shape containing the origin is met at distance 0. A max_distance of 0 (or a zero
    // direction) is a point query at the origin. Between shapes at the same distance the
    // newest wins.
    [[nodiscard]] std::optional<RayHit> raycast(Vec2 origin, Vec2 direction, float max_distance,
                                                uint32_t layer_mask) const;
    // Of the enabled shapes on a layer of `layer_mask` that contain the point (their edges
    // included), the one created last: the newest shape is on top.
    [[nodiscard]] std::optional<ShapeId> shape_at_point(Vec2 point, uint32_t layer_mask) const;
    // All of them, newest first.
    [[nodiscard]] std::vector<ShapeId> shapes_at_point(Vec2 point, uint32_t layer_mask) const;

    // What the caller keeps beside a shape (the engine's collider), found again without a
    // lookup of its own; null until set and once the shape is removed.
    void set_shape_owner(ShapeId shape, void* owner);
    [[nodiscard]] void* shape_owner(ShapeId shape) const;

    // 0 and an empty id for destroyed things.
    [[nodiscard]] uint64_t shape_user(ShapeId shape) const;
    [[nodiscard]] BodyId shape_body(ShapeId shape) const;
    [[nodiscard]] uint64_t body_user(BodyId body) const;
    [[nodiscard]] bool valid(ShapeId shape) const;
    [[nodiscard]] bool valid(BodyId body) const;
    [[nodiscard]] size_t body_count() const;
    [[nodiscard]] size_t shape_count() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
