// Trigger shapes and moving bodies on scene objects, bridged to the scene's physics world.
//
// Every shape is a trigger. An object's shapes follow its transform; an object with a
// Rigidbody is moved by its velocity instead. Contacts reach the behaviours of both objects
// after the physics step, never inside it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"
#include "platform/pool.h"

namespace platform {

class Collider : public Component {
  public:
    Vec2 offset{};

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    ShapeId shape_id() const { return shape_; }
    virtual ShapeDef shape_def() const = 0;

    void on_attach() override;
    void on_active_changed(bool active) override;
    void on_remove() override;

  private:
    friend class PhysicsBridge;
    bool enabled_ = true;
    ShapeId shape_{};
    // What the bridge last gave the world, so an unchanged shape costs it no look-up.
    ShapeDef synced_{};
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
  public:
    Vec2 size{1, 1};
    ShapeDef shape_def() const override;
};

class CircleCollider : public ComponentOf<CircleCollider, Collider> {
  public:
    float radius = 0.5f;
    ShapeDef shape_def() const override;
};

// Marks an object as moved by the physics step at a set velocity (world units per second).
class Rigidbody : public ComponentOf<Rigidbody> {
  public:
    Vec2 velocity{};

    void on_attach() override;
    void on_remove() override;
};

class Scene;
struct RaycastHit;

class PhysicsBridge {
  public:
    explicit PhysicsBridge(Scene& scene);
    PhysicsWorld& world() { return world_; }

    void add(Collider& collider);
    void refresh(Collider& collider);
    void remove(Collider& collider);
    // A body's velocity component, kept so the step need not look for it on every object.
    void set_rigidbody(GameObject& object, Rigidbody* body);

    // Moves bodies to their objects, steps the world, moves velocity objects back, then
    // delivers the contacts that began.
    void step(float dt);
    Collider* overlap_point(Vec2 point, uint32_t layer_mask);
    std::vector<Collider*> overlap_point_all(Vec2 point, uint32_t layer_mask);
    RaycastHit raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layer_mask);
    Collider* collider_of(ShapeId shape) const;

  private:
    struct BodyEntry {
        BodyId body;
        std::vector<Collider*, pool::Allocator<Collider*>> colliders;  // the object's shapes
        Vec3 synced_position{};
        Rigidbody* rigidbody = nullptr;  // the object's, if it has one
    };
    // Entries come and go with every arrow, so their memory is recycled.
    template <class V>
    using ById = std::unordered_map<uint64_t, V, std::hash<uint64_t>, std::equal_to<uint64_t>,
                                    pool::Allocator<std::pair<const uint64_t, V>>>;
    static uint64_t key(ObjectId id) { return (uint64_t{id.index} << 32) | id.generation; }
    void deliver(Collider& self, Collider& other);
    void sync_bodies();

    PhysicsWorld world_;
    ById<BodyEntry> bodies_;  // by object id
    // Every body's object with its entry, in creation order; an item leaves with its body,
    // which goes before its object does.
    struct BodyItem {
        GameObject* object;
        BodyEntry* entry;  // entries of an unordered_map stay where they are
    };
    std::vector<BodyItem> body_objects_;
    std::vector<ContactBegin> begun_;  // kept between steps for its capacity
};

}  // namespace platform
