// PhysicsWorld on Box2D 2.4: every fixture is a sensor on a dynamic body without gravity or
// rotation, so bodies pass through each other and only report overlaps. Box2D only finds and
// tests contacts (a step of zero time); bodies are moved here, and only bodies that moved or
// whose shapes changed are awake for the contact test, so resting ones cost nothing.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/physics/world_impl.h"

namespace platform {

namespace {

// Box2D scales down any velocity that would carry a body more than 2 units in one step;
// staying well below that keeps set velocities exact.
constexpr float kMaxTravelPerSubStep = 1.0f;
// Bound on the work of one step; only absurd speeds on tiny shapes reach it.
constexpr int kMaxSubSteps = 64;
// Smallest box side or circle radius, so a shape never degenerates to nothing.
constexpr float kMinExtent = 0.001f;

b2Vec2 to_b2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 from_b2(b2Vec2 v) {
    return {v.x, v.y};
}

uint32_t next_generation(uint32_t generation) {
    return generation + 1 == 0 ? 1 : generation + 1;
}

template <class Slot>
uint32_t acquire(std::vector<Slot>& slots, std::vector<uint32_t>& free_list) {
    if (free_list.empty()) {
        slots.emplace_back();
        return static_cast<uint32_t>(slots.size() - 1);
    }
    uint32_t index = free_list.back();
    free_list.pop_back();
    return index;
}

int checked_layer(int layer) {
    assert(layer >= 0 && layer < PhysicsWorld::kLayerCount && "physics layer out of range");
    return std::clamp(layer, 0, PhysicsWorld::kLayerCount - 1);
}

ShapeDef checked_def(ShapeDef def) {
    assert(std::isfinite(def.size.x) && std::isfinite(def.size.y) && std::isfinite(def.radius) &&
           "shape extent must be finite");
    def.size = {std::max(std::abs(def.size.x), kMinExtent),
                std::max(std::abs(def.size.y), kMinExtent)};
    def.radius = std::max(std::abs(def.radius), kMinExtent);
    def.layer = checked_layer(def.layer);
    return def;
}

// How far the shape reaches along the unit direction `dir`: the travel per sub-step that
// still leaves no gap between its successive places.
float extent_along(const ShapeDef& def, b2Vec2 dir) {
    if (def.kind == ShapeKind::Circle) return 2 * def.radius;
    return std::abs(dir.x) * def.size.x + std::abs(dir.y) * def.size.y;
}

}  // namespace

// ---- Impl -------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() : world(std::make_unique<b2World>(b2Vec2(0, 0))) {
    matrix.fill(~0u);
    world->SetAllowSleeping(false);
    // Sensors take no part in time of impact; skipping it saves a walk over every contact.
    world->SetContinuousPhysics(false);
    world->SetContactListener(this);
    world->SetContactFilter(this);
}

// The world goes first: it must not outlive the listener and filter it points to.
PhysicsWorld::Impl::~Impl() {
    world.reset();
}

const PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::body(BodyId id) const {
    if (id.index >= bodies.size()) return nullptr;
    const BodySlot& slot = bodies[id.index];
    return slot.body && slot.generation == id.generation ? &slot : nullptr;
}
PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::body(BodyId id) {
    return const_cast<BodySlot*>(std::as_const(*this).body(id));
}
const PhysicsWorld::Impl::ShapeSlot* PhysicsWorld::Impl::shape(ShapeId id) const {
    if (id.index >= shapes.size()) return nullptr;
    const ShapeSlot& slot = shapes[id.index];
    return slot.serial != 0 && slot.generation == id.generation ? &slot : nullptr;
}
PhysicsWorld::Impl::ShapeSlot* PhysicsWorld::Impl::shape(ShapeId id) {
    return const_cast<ShapeSlot*>(std::as_const(*this).shape(id));
}

void PhysicsWorld::Impl::create_fixture(uint32_t shape_index) {
    ShapeSlot& slot = shapes[shape_index];
    const ShapeDef& def = slot.def;
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fixture_def;
    fixture_def.isSensor = true;
    fixture_def.density = 0;
    fixture_def.userData.pointer = shape_index;
    if (def.kind == ShapeKind::Box) {
        box.SetAsBox(def.size.x / 2, def.size.y / 2, to_b2(def.offset), 0);
        fixture_def.shape = &box;
    } else {
        circle.m_p = to_b2(def.offset);
        circle.m_radius = def.radius;
        fixture_def.shape = &circle;
    }
    slot.fixture = bodies[slot.body].body->CreateFixture(&fixture_def);
    index_add(shape_index);
    wake(slot.body);
}

void PhysicsWorld::Impl::destroy_fixture(ShapeSlot& slot) {
    if (!slot.fixture) return;
    index_remove(static_cast<uint32_t>(&slot - shapes.data()));
    bodies[slot.body].body->DestroyFixture(slot.fixture);
    slot.fixture = nullptr;
}

void PhysicsWorld::Impl::wake(uint32_t body_index) {
    BodySlot& slot = bodies[body_index];
    if (slot.awake || !slot.body) return;
    slot.awake = true;
    slot.body->SetAwake(true);
    awake_bodies.push_back(body_index);
}

// One contact test at the bodies' present places: Box2D finds the pairs whose bounds started
// to overlap and tests the pairs of awake bodies.
void PhysicsWorld::Impl::contact_pass() {
    world->Step(0, 1, 1);
    for (uint32_t b : awake_bodies) {
        BodySlot& slot = bodies[b];
        slot.awake = false;
        if (slot.body) slot.body->SetAwake(false);
    }
    awake_bodies.clear();
}

void PhysicsWorld::Impl::place(uint32_t body_index, b2Vec2 position) {
    BodySlot& slot = bodies[body_index];
    slot.body->SetTransform(position, 0);
    index_follow(body_index);
    wake(body_index);
}

void PhysicsWorld::Impl::index_add(uint32_t shape_index) {
    ShapeSlot& slot = shapes[shape_index];
    const b2AABB& box = slot.fixture->GetAABB(0);
    slot.band_lo = band_of(box.lowerBound.y);
    slot.band_hi = band_of(box.upperBound.y);
    slot.wide = slot.band_hi - slot.band_lo >= kMaxBands;
    if (slot.wide) {
        wide[static_cast<size_t>(slot.def.layer)].push_back(shape_index);
        return;
    }
    for (int band = slot.band_lo; band <= slot.band_hi; ++band)
        bands[band_key(slot.def.layer, band)].push_back(shape_index);
}

void PhysicsWorld::Impl::index_remove(uint32_t shape_index) {
    ShapeSlot& slot = shapes[shape_index];
    auto take_out = [shape_index](std::vector<uint32_t>& list) {
        const auto it = std::find(list.begin(), list.end(), shape_index);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    };
    if (slot.wide) {
        take_out(wide[static_cast<size_t>(slot.def.layer)]);
    } else {
        for (int band = slot.band_lo; band <= slot.band_hi; ++band) {
            const auto it = bands.find(band_key(slot.def.layer, band));
            if (it != bands.end()) take_out(it->second);
        }
    }
    slot.band_lo = 0;
    slot.band_hi = -1;
    slot.wide = false;
}

// After a body moved or a shape changed size: a shape whose bands changed moves between lists.
void PhysicsWorld::Impl::index_follow(uint32_t body_index) {
    for (uint32_t s : bodies[body_index].shapes) {
        ShapeSlot& slot = shapes[s];
        if (!slot.fixture) continue;
        const b2AABB& box = slot.fixture->GetAABB(0);
        if (band_of(box.lowerBound.y) == slot.band_lo && band_of(box.upperBound.y) == slot.band_hi)
            continue;
        index_remove(s);
        index_add(s);
    }
}

void PhysicsWorld::Impl::free_shape_slot(uint32_t shape_index) {
    ShapeSlot& slot = shapes[shape_index];
    slot.fixture = nullptr;
    slot.def = {};
    slot.serial = 0;
    slot.generation = next_generation(slot.generation);
    free_shapes.push_back(shape_index);
    --live_shapes;
}

void PhysicsWorld::Impl::refilter(ShapeSlot& slot) {
    if (!slot.fixture) return;
    slot.fixture->Refilter();
    // Refilter alone re-tests existing contacts; a transform change also makes the next step
    // look for pairs the old filter refused.
    place(slot.body, slot.fixture->GetBody()->GetPosition());
}

int PhysicsWorld::Impl::sub_step_count(float dt) const {
    bool moving = false;
    // A frame a hair longer than the limit (float rounding of 1/60) stays one sub-step.
    float count = std::max(1.0f, std::ceil(dt / kMaxSubStep - 1e-3f));
    for (const BodySlot& slot : bodies) {
        if (!slot.body) continue;
        b2Vec2 v = slot.velocity;
        float speed = v.Length();
        if (speed == 0) continue;
        moving = true;
        b2Vec2 dir = (1 / speed) * v;
        float reach = kMaxTravelPerSubStep;
        for (uint32_t s : slot.shapes)
            if (shapes[s].fixture) reach = std::min(reach, extent_along(shapes[s].def, dir));
        count = std::max(count, std::ceil(speed * dt / reach));
    }
    if (!moving) return 0;  // nothing moves with time, so time alone changes nothing
    return static_cast<int>(std::min(count, static_cast<float>(kMaxSubSteps)));
}

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
    uint32_t a = static_cast<uint32_t>(contact->GetFixtureA()->GetUserData().pointer);
    uint32_t b = static_cast<uint32_t>(contact->GetFixtureB()->GetUserData().pointer);
    if (shapes[a].serial > shapes[b].serial) std::swap(a, b);
    pending.push_back({shapes[a].serial, shapes[b].serial, {shape_id(a), shape_id(b)}});
}

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    return layer_in(matrix[static_cast<size_t>(slot_of(*a).def.layer)], slot_of(*b).def.layer);
}

void PhysicsWorld::Impl::collect_contacts() {
    std::sort(pending.begin(), pending.end(), [](const PendingContact& x, const PendingContact& y) {
        return x.serial_a != y.serial_a ? x.serial_a < y.serial_a : x.serial_b < y.serial_b;
    });
    begun.clear();
    for (const PendingContact& p : pending) begun.push_back(p.pair);
    pending.clear();
}

// ---- PhysicsWorld -----------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

void PhysicsWorld::set_layers_collide(int layer_a, int layer_b, bool collide) {
    Impl& w = *impl_;
    int a = checked_layer(layer_a), b = checked_layer(layer_b);
    if (layers_collide(a, b) == collide) return;
    for (auto [row, column] : {std::pair{a, b}, std::pair{b, a}}) {
        uint32_t bit = 1u << column;
        uint32_t& cell = w.matrix[static_cast<size_t>(row)];
        cell = collide ? (cell | bit) : (cell & ~bit);
    }
    for (Impl::ShapeSlot& slot : w.shapes)
        if (slot.fixture && (slot.def.layer == a || slot.def.layer == b)) w.refilter(slot);
}

bool PhysicsWorld::layers_collide(int layer_a, int layer_b) const {
    return impl_->layer_in(impl_->matrix[static_cast<size_t>(checked_layer(layer_a))],
                           checked_layer(layer_b));
}

BodyId PhysicsWorld::create_body(Vec2 position, uint64_t user) {
    Impl& w = *impl_;
    uint32_t index = acquire(w.bodies, w.free_bodies);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = to_b2(position);
    def.fixedRotation = true;
    def.gravityScale = 0;
    // Asleep until it has a shape; contact_pass puts every body back to sleep after testing.
    def.awake = false;
    def.userData.pointer = index;
    Impl::BodySlot& slot = w.bodies[index];
    slot.body = w.world->CreateBody(&def);
    slot.user = user;
    slot.velocity = {0, 0};
    slot.awake = false;
    ++w.live_bodies;
    return {index, slot.generation};
}

void PhysicsWorld::destroy_body(BodyId id) {
    Impl& w = *impl_;
    Impl::BodySlot* slot = w.body(id);
    if (!slot) return;
    assert(!w.world->IsLocked() && "bodies are destroyed between steps");
    for (uint32_t s : slot->shapes) {
        if (w.shapes[s].fixture) w.index_remove(s);
        w.free_shape_slot(s);
    }
    // The body leaves the awake list: its slot may be reused before the next pass.
    if (slot->awake) std::erase(w.awake_bodies, id.index);
    slot->awake = false;
    w.world->DestroyBody(slot->body);  // takes its fixtures and contacts with it
    slot->body = nullptr;
    slot->shapes.clear();
    slot->user = 0;
    slot->generation = next_generation(slot->generation);
    w.free_bodies.push_back(id.index);
    --w.live_bodies;
}

ShapeId PhysicsWorld::add_shape(BodyId body_id, const ShapeDef& def) {
    Impl& w = *impl_;
    if (!w.body(body_id)) return {};
    uint32_t index = acquire(w.shapes, w.free_shapes);
    Impl::ShapeSlot& slot = w.shapes[index];
    slot.def = checked_def(def);
    slot.body = body_id.index;
    slot.serial = w.next_serial++;
    if (slot.def.enabled) w.create_fixture(index);
    w.bodies[body_id.index].shapes.push_back(index);
    ++w.live_shapes;
    return {index, slot.generation};
}

void PhysicsWorld::remove_shape(ShapeId id) {
    Impl& w = *impl_;
    Impl::ShapeSlot* slot = w.shape(id);
    if (!slot) return;
    w.destroy_fixture(*slot);
    std::erase(w.bodies[slot->body].shapes, id.index);
    w.free_shape_slot(id.index);
}

void PhysicsWorld::set_shape_enabled(ShapeId id, bool enabled) {
    Impl& w = *impl_;
    Impl::ShapeSlot* slot = w.shape(id);
    if (!slot || slot->def.enabled == enabled) return;
    slot->def.enabled = enabled;
    // A fresh fixture has no contacts, so its overlaps start anew.
    if (enabled)
        w.create_fixture(id.index);
    else
        w.destroy_fixture(*slot);
}

void PhysicsWorld::set_shape_geometry(ShapeId id, const ShapeDef& geometry) {
    Impl& w = *impl_;
    Impl::ShapeSlot* slot = w.shape(id);
    if (!slot) return;
    ShapeDef def = slot->def;
    def.offset = geometry.offset;
    def.size = geometry.size;
    def.radius = geometry.radius;
    slot->def = checked_def(def);
    if (!slot->fixture) return;  // a disabled shape picks it up when it is made again
    // Edited in place; placing the body again recomputes its bounds.
    b2Shape* shape = slot->fixture->GetShape();
    if (slot->def.kind == ShapeKind::Circle) {
        auto* circle = static_cast<b2CircleShape*>(shape);
        circle->m_p = to_b2(slot->def.offset);
        circle->m_radius = slot->def.radius;
    } else {
        static_cast<b2PolygonShape*>(shape)->SetAsBox(slot->def.size.x / 2, slot->def.size.y / 2,
                                                      to_b2(slot->def.offset), 0);
    }
    w.place(slot->body, w.bodies[slot->body].body->GetPosition());
}

ShapeDef PhysicsWorld::shape_def(ShapeId id) const {
    const Impl::ShapeSlot* slot = impl_->shape(id);
    return slot ? slot->def : ShapeDef{};
}

bool PhysicsWorld::shape_enabled(ShapeId id) const {
    const Impl::ShapeSlot* slot = impl_->shape(id);
    return slot && slot->def.enabled;
}

void PhysicsWorld::set_shape_layer(ShapeId id, int layer) {
    Impl::ShapeSlot* slot = impl_->shape(id);
    layer = checked_layer(layer);
    if (!slot || slot->def.layer == layer) return;
    if (slot->fixture) impl_->index_remove(id.index);
    slot->def.layer = layer;
    if (slot->fixture) impl_->index_add(id.index);
    impl_->refilter(*slot);
}

int PhysicsWorld::shape_layer(ShapeId id) const {
    const Impl::ShapeSlot* slot = impl_->shape(id);
    return slot ? slot->def.layer : 0;
}

void PhysicsWorld::set_position(BodyId id, Vec2 position) {
    Impl::BodySlot* slot = impl_->body(id);
    if (!slot || slot->body->GetPosition() == to_b2(position)) return;
    impl_->place(id.index, to_b2(position));
}

Vec2 PhysicsWorld::position(BodyId id) const {
    const Impl::BodySlot* slot = impl_->body(id);
    return slot ? from_b2(slot->body->GetPosition()) : Vec2{};
}

void PhysicsWorld::set_velocity(BodyId id, Vec2 velocity) {
    if (Impl::BodySlot* slot = impl_->body(id)) slot->velocity = to_b2(velocity);
}

Vec2 PhysicsWorld::velocity(BodyId id) const {
    const Impl::BodySlot* slot = impl_->body(id);
    return slot ? from_b2(slot->velocity) : Vec2{};
}

void PhysicsWorld::step(float dt) {
    assert(dt >= 0 && std::isfinite(dt) && "step needs a finite, non-negative time");
    if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
    Impl& w = *impl_;
    const int count = dt > 0 ? w.sub_step_count(dt) : 0;
    // First where teleports and changed shapes left things; then after each sub-step, where
    // the moving bodies are. Each pass tests only the pairs of bodies that changed.
    if (!w.awake_bodies.empty()) w.contact_pass();
    const float h = count > 0 ? dt / static_cast<float>(count) : 0;
    for (int i = 0; i < count; ++i) {
        for (uint32_t b = 0; b < w.bodies.size(); ++b) {
            const Impl::BodySlot& slot = w.bodies[b];
            if (!slot.body || (slot.velocity.x == 0 && slot.velocity.y == 0)) continue;
            b2Vec2 c = slot.body->GetPosition();
            c += h * slot.velocity;
            w.place(b, c);
        }
        w.contact_pass();
    }
    w.collect_contacts();
}

const std::vector<ContactBegin>& PhysicsWorld::contacts_begun() const {
    return impl_->begun;
}

uint64_t PhysicsWorld::shape_user(ShapeId id) const {
    const Impl::ShapeSlot* slot = impl_->shape(id);
    return slot ? slot->def.user : 0;
}

BodyId PhysicsWorld::shape_body(ShapeId id) const {
    const Impl::ShapeSlot* slot = impl_->shape(id);
    return slot ? BodyId{slot->body, impl_->bodies[slot->body].generation} : BodyId{};
}

uint64_t PhysicsWorld::body_user(BodyId id) const {
    const Impl::BodySlot* slot = impl_->body(id);
    return slot ? slot->user : 0;
}

bool PhysicsWorld::valid(ShapeId id) const {
    return impl_->shape(id) != nullptr;
}
bool PhysicsWorld::valid(BodyId id) const {
    return impl_->body(id) != nullptr;
}
size_t PhysicsWorld::body_count() const {
    return impl_->live_bodies;
}
size_t PhysicsWorld::shape_count() const {
    return impl_->live_shapes;
}

}  // namespace platform
