// The bridge between scene objects and the physics world: shapes, bodies, contact delivery.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace platform {

// Shapes of objects scaled to nothing (a pop starting from 0) keep a tiny size.
constexpr float kMinExtent = 0.01f;

// A shape is live only when its own flag, every active flag above it and the object's existence
// agree. add and refresh both ask here, so a shape starts and continues under the same rule.
static bool shape_should_be_enabled(const Collider& c) {
    return c.enabled() && c.object().active_in_hierarchy() && !c.object().is_removed();
}

void Collider::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Templates never get a shape, here or in the other hooks, so there is nothing in the world to
    // update for them.
    if (!object().is_template()) scene().physics_bridge().refresh(*this);
}

void Collider::on_attach() {
    if (!object().is_template()) scene().physics_bridge().add(*this);
}

void Collider::on_active_changed(bool) {
    // The new state passed in is ignored: refresh works it out again from the collider, its
    // hierarchy and the removed flag.
    if (!object().is_template()) scene().physics_bridge().refresh(*this);
}

void Collider::on_remove() {
    if (!object().is_template()) scene().physics_bridge().remove(*this);
}

// The offset keeps the sign of the scale while the size drops it, so a mirrored object mirrors
// where its box sits. With offset.x 1, size.x 2 and scale.x -1.5 the box is centred at -1.5 and is
// 3 wide. Layer, enabled flag and user stay at their defaults; add fills them in.
ShapeDef BoxCollider::shape_def() const {
    Vec3 s = object().world_scale();
    return {.kind = ShapeKind::Box,
            .offset = {offset.x * s.x, offset.y * s.y},
            .size = {std::max(size.x * std::abs(s.x), kMinExtent),
                     std::max(size.y * std::abs(s.y), kMinExtent)}};
}

// A circle cannot stretch, so the larger of the two scales sets its radius: 0.5 under a scale of
// (2, -3) becomes 1.5.
ShapeDef CircleCollider::shape_def() const {
    Vec3 s = object().world_scale();
    return {.kind = ShapeKind::Circle,
            .offset = {offset.x * s.x, offset.y * s.y},
            .radius = std::max(radius * std::max(std::abs(s.x), std::abs(s.y)), kMinExtent)};
}

PhysicsBridge::PhysicsBridge(Scene& scene) {
    const PhysicsLayers& layers = scene.engine().physics_layers();
    // The matrix is symmetric, so b starts at a and each pair, including a layer with itself, is
    // copied once.
    for (int a = 0; a < PhysicsLayers::kMaxLayers; ++a)
        for (int b = a; b < PhysicsLayers::kMaxLayers; ++b)
            world_.set_layers_collide(a, b, layers.collides(a, b));
}

// Components stay until their object goes, so the body's entry can hold its velocity
// component from whichever of the two comes first.
void Rigidbody::on_attach() {
    if (!object().is_template()) scene().physics_bridge().set_rigidbody(object(), this);
}

void Rigidbody::on_remove() {
    if (!object().is_template()) scene().physics_bridge().set_rigidbody(object(), nullptr);
}

void PhysicsBridge::set_rigidbody(GameObject& object, Rigidbody* body) {
    // Without an entry there is no collider yet, and nothing is stored: add looks the component up
    // itself when it makes the entry.
    if (auto it = bodies_.find(key(object.id())); it != bodies_.end()) it->second.rigidbody = body;
}

void PhysicsBridge::add(Collider& collider) {
    GameObject& o = collider.object();
    // The first collider of an object creates its body; later ones find the entry and only add a
    // shape to it.
    auto [it, fresh] = bodies_.try_emplace(key(o.id()));
    BodyEntry& entry = it->second;
    if (fresh) {
        entry.synced_position = o.position();
        entry.body = world_.create_body(entry.synced_position.xy(), key(o.id()));
        entry.rigidbody = o.get_component<Rigidbody>();
        // The list holds the address of the map's entry, so the two must be added and erased
        // together.
        body_objects_.push_back({&o, &entry});
    }
    ShapeDef def = collider.shape_def();
    def.layer = o.layer();
    def.enabled = shape_should_be_enabled(collider);
    def.user = key(o.id());
    collider.shape_ = world_.add_shape(entry.body, def);
    // Kept as the last state given to the world; sync_bodies compares against it to find later
    // changes.
    collider.synced_ = def;
    entry.colliders.push_back(&collider);
    world_.set_shape_owner(collider.shape_, &collider);
}

void PhysicsBridge::refresh(Collider& collider) {
    if (!world_.valid(collider.shape_)) return;
    world_.set_shape_enabled(collider.shape_, shape_should_be_enabled(collider));
}

void PhysicsBridge::remove(Collider& collider) {
    if (!world_.valid(collider.shape_)) return;
    world_.remove_shape(collider.shape_);
    // With the id emptied, a second remove or a late refresh stops at its validity check.
    collider.shape_ = {};
    auto it = bodies_.find(key(collider.object().id()));
    if (it == bodies_.end()) return;
    std::erase(it->second.colliders, &collider);
    if (it->second.colliders.empty()) {
        world_.destroy_body(it->second.body);
        // Looked for from the newest end: the bodies that come and go are the arrows'.
        const auto item = std::find_if(body_objects_.rbegin(), body_objects_.rend(),
                                       [&](const BodyItem& b) { return b.entry == &it->second; });
        // A reverse iterator's base lies one past its element, so it is advanced first: for the
        // element at index 3, item.base() is index 4 and next(item).base() is index 3. This comes
        // before the map erase, which ends the entry the list item points to.
        if (item != body_objects_.rend()) body_objects_.erase(std::next(item).base());
        bodies_.erase(it);
    }
}

Collider* PhysicsBridge::collider_of(ShapeId shape) const {
    return static_cast<Collider*>(world_.shape_owner(shape));
}

void PhysicsBridge::sync_bodies() {
    for (const BodyItem& item : body_objects_) {
        GameObject* o = item.object;
        BodyEntry& entry = *item.entry;
        Vec3 p = o->position();
        if (const Rigidbody* rb = entry.rigidbody) world_.set_velocity(entry.body, rb->velocity);
        // Only a position written since the last sync counts as a teleport; step stores its own
        // results in synced_position, so they are not sent back.
        if (!(p == entry.synced_position)) {
            world_.set_position(entry.body, p.xy());
            entry.synced_position = p;
        }
        for (Collider* c : entry.colliders) {
            // Layers and sizes written after the shape was made, and scale tweens, reach the
            // world here; a shape whose layer and geometry are as last given is left alone.
            const ShapeDef wanted = c->shape_def();
            ShapeDef& synced = c->synced_;
            const bool same_geometry = wanted.size == synced.size &&
                                       wanted.offset == synced.offset &&
                                       wanted.radius == synced.radius;
            // The enabled flag is not compared here, since refresh passes it on when it changes.
            if (same_geometry && synced.layer == o->layer()) continue;
            if (!world_.valid(c->shape_id())) continue;
            world_.set_shape_layer(c->shape_id(), o->layer());
            if (!same_geometry) world_.set_shape_geometry(c->shape_id(), wanted);
            synced.size = wanted.size;
            synced.offset = wanted.offset;
            synced.radius = wanted.radius;
            synced.layer = o->layer();
        }
    }
}

// Scene changes go in first, then the world moves, then positions come back, and only then do
// handlers run, so they see objects where the step left them.
void PhysicsBridge::step(float dt) {
    sync_bodies();
    world_.step(dt);
    for (const BodyItem& item : body_objects_) {
        BodyEntry& entry = *item.entry;
        // Bodies without a Rigidbody are placed by the scene alone and are not read back.
        if (!entry.rigidbody) continue;
        GameObject* o = item.object;
        Vec2 p = world_.position(entry.body);
        // The world is flat, so the object's own depth is carried over.
        Vec3 now{p.x, p.y, o->position().z};
        o->set_position(now);
        // Read back rather than copied from now, because sync_bodies compares with what position()
        // returns; any rounding in between would otherwise pass for a teleport.
        entry.synced_position = o->position();
    }
    // Handlers may remove or disable shapes; a pair is skipped once either side is gone.
    begun_.assign(world_.contacts_begun().begin(), world_.contacts_begun().end());
    for (const ContactBegin& c : begun_) {
        Collider* a = collider_of(c.a);
        Collider* b = collider_of(c.b);
        if (!a || !b) continue;
        // Taken before the first delivery, because its handlers may destroy either object and
        // leave a and b dangling. The check after it goes through these refs and the shape ids,
        // not through the pointers.
        ObjectRef ra = a->object().ref(), rb = b->object().ref();
        deliver(*a, *b);
        if (!ra.exists() || !rb.exists() || !collider_of(c.a) || !collider_of(c.b)) continue;
        deliver(*b, *a);
    }
}

// Tells one side only, so step calls it twice with the roles swapped.
void PhysicsBridge::deliver(Collider& self, Collider& other) {
    GameObject& target = self.object();
    if (target.is_removed() || !target.active_in_hierarchy()) return;
    auto send = [&](GameObject& o) {
        o.for_each_component<Behaviour>([&](Behaviour& b) {
            // Tested for each behaviour, since an earlier handler may have deactivated the object.
            if (b.awoken() && o.active_in_hierarchy()) b.on_trigger_enter(other);
        });
    };
    send(target);
    // A shape on a part also tells the moving body it belongs to.
    for (GameObject* p = target.parent(); p; p = p->parent())
        if (p->get_component<Rigidbody>()) {
            // Only the nearest ancestor with a Rigidbody is told. The search starts at the parent,
            // so a target with its own Rigidbody still reports to one above it.
            send(*p);
            break;
        }
}

Collider* PhysicsBridge::overlap_point(Vec2 point, uint32_t layer_mask) {
    auto shape = world_.shape_at_point(point, layer_mask);
    return shape ? collider_of(*shape) : nullptr;
}

std::vector<Collider*> PhysicsBridge::overlap_point_all(Vec2 point, uint32_t layer_mask) {
    std::vector<Collider*> out;
    for (ShapeId s : world_.shapes_at_point(point, layer_mask))
        if (Collider* c = collider_of(s)) out.push_back(c);
    return out;
}

RaycastHit PhysicsBridge::raycast(Vec2 origin, Vec2 direction, float distance,
                                  uint32_t layer_mask) {
    auto hit = world_.raycast(origin, direction, distance, layer_mask);
    // A miss gives a default RaycastHit.
    if (!hit) return {};
    return {collider_of(hit->shape), hit->point, hit->distance};
}

}  // namespace platform
