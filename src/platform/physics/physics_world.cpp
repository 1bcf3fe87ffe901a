// PhysicsWorld: bodies, shapes and the step. Shapes are Box2D shapes used for their exact
// tests only; there is no Box2D world. Bodies are moved here, and a contact pass tests only the
// shapes that moved or changed, against the shapes of the layers theirs meets.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/physics/world_impl.h"

namespace platform {

namespace {

// Keeps a velocity body from travelling more than 1 unit in one sub-step, as the step
// always did.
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

const PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::body(BodyId id) const {
    if (id.index >= bodies.size()) return nullptr;
    const BodySlot& slot = bodies[id.index];
    return slot.live && slot.generation == id.generation ? &slot : nullptr;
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

void PhysicsWorld::Impl::build_shape(ShapeSlot& slot) {
    const ShapeDef& def = slot.def;
    if (def.kind == ShapeKind::Box) {
        slot.box.SetAsBox(def.size.x / 2, def.size.y / 2, to_b2(def.offset), 0);
    } else {
        slot.circle.m_p = to_b2(def.offset);
        slot.circle.m_radius = def.radius;
    }
}

void PhysicsWorld::Impl::free_shape_slot(uint32_t shape_index) {
    ShapeSlot& slot = shapes[shape_index];
    if (slot.indexed) disable(shape_index);
    slot.def = {};
    slot.serial = 0;
    slot.owner = nullptr;
    slot.generation = next_generation(slot.generation);
    free_shapes.push_back(shape_index);
    --live_shapes;
}

// A shape that starts to take part: tested against everything it meets at the next pass.
void PhysicsWorld::Impl::enable(uint32_t shape_index) {
    refresh_bounds(shape_index);
    index_add(shape_index);
    mark_changed(shape_index);
}

// Its touching pairs end now: switched on again (or its slot reused) before the next pass, it
// starts its contacts anew. The pass drops its pairs, as it drops every changed shape's, and
// takes the mark for a start of every pair it finds for it.
void PhysicsWorld::Impl::disable(uint32_t shape_index) {
    index_remove(shape_index);
    mark_changed(shape_index);
    changed_mark[shape_index] |= kDroppedMark;
}

void PhysicsWorld::Impl::place(uint32_t body_index, b2Vec2 position) {
    BodySlot& slot = bodies[body_index];
    slot.position = position;
    ++move_epoch;
    for (uint32_t s : slot.shapes) {
        if (!shapes[s].indexed) continue;
        const int lo = shapes[s].band_lo, hi = shapes[s].band_hi;
        refresh_bounds(s);
        if (band_of(shapes[s].bounds.lowerBound.y) != lo ||
            band_of(shapes[s].bounds.upperBound.y) != hi) {
            index_remove(s);
            index_add(s);
        }
        mark_changed(s);
    }
}

int PhysicsWorld::Impl::sub_step_count(float dt) const {
    bool moving = false;
    // A frame a hair longer than the limit (float rounding of 1/60) stays one sub-step.
    float count = std::max(1.0f, std::ceil(dt / kMaxSubStep - 1e-3f));
    for (const BodySlot& slot : bodies) {
        if (!slot.live) continue;
        b2Vec2 v = slot.velocity;
        float speed = v.Length();
        if (speed == 0) continue;
        moving = true;
        b2Vec2 dir = (1 / speed) * v;
        float reach = kMaxTravelPerSubStep;
        for (uint32_t s : slot.shapes)
            if (shapes[s].indexed) reach = std::min(reach, extent_along(shapes[s].def, dir));
        count = std::max(count, std::ceil(speed * dt / reach));
    }
    if (!moving) return 0;  // nothing moves with time, so time alone changes nothing
    return static_cast<int>(std::min(count, static_cast<float>(kMaxSubSteps)));
}

// ---- PhysicsWorld -----------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    impl_->matrix.fill(~0u);
}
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
    for (uint32_t s = 0; s < w.shapes.size(); ++s)
        if (w.shapes[s].indexed && (w.shapes[s].def.layer == a || w.shapes[s].def.layer == b))
            w.mark_changed(s);
}

bool PhysicsWorld::layers_collide(int layer_a, int layer_b) const {
    return impl_->layer_in(impl_->matrix[static_cast<size_t>(checked_layer(layer_a))],
                           checked_layer(layer_b));
}

BodyId PhysicsWorld::create_body(Vec2 position, uint64_t user) {
    Impl& w = *impl_;
    uint32_t index = acquire(w.bodies, w.free_bodies);
    Impl::BodySlot& slot = w.bodies[index];
    slot.live = true;
    slot.user = user;
    slot.position = to_b2(position);
    slot.velocity = {0, 0};
    ++w.live_bodies;
    return {index, slot.generation};
}

void PhysicsWorld::destroy_body(BodyId id) {
    Impl& w = *impl_;
    Impl::BodySlot* slot = w.body(id);
    if (!slot) return;
    for (uint32_t s : slot->shapes) w.free_shape_slot(s);
    slot->live = false;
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
    w.build_shape(slot);
    w.bodies[body_id.index].shapes.push_back(index);
    ++w.live_shapes;
    if (slot.def.enabled) w.enable(index);
    return {index, slot.generation};
}

void PhysicsWorld::remove_shape(ShapeId id) {
    Impl& w = *impl_;
    Impl::ShapeSlot* slot = w.shape(id);
    if (!slot) return;
    w.bodies[slot->body].shapes.erase(id.index);
    w.free_shape_slot(id.index);
}

void PhysicsWorld::set_shape_enabled(ShapeId id, bool enabled) {
    Impl& w = *impl_;
    Impl::ShapeSlot* slot = w.shape(id);
    if (!slot || slot->def.enabled == enabled) return;
    slot->def.enabled = enabled;
    // Disabled, its pairs end; enabled again, its overlaps start anew.
    if (enabled)
        w.enable(id.index);
    else
        w.disable(id.index);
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
    w.build_shape(*slot);
    if (!slot->indexed) return;  // a disabled shape is placed when it is enabled again
    // Its pairs go on: one that keeps touching starts nothing, one it grows over starts.
    w.index_remove(id.index);
    w.enable(id.index);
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
    Impl& w = *impl_;
    Impl::ShapeSlot* slot = w.shape(id);
    layer = checked_layer(layer);
    if (!slot || slot->def.layer == layer) return;
    const bool indexed = slot->indexed;
    if (indexed) w.index_remove(id.index);
    slot->def.layer = layer;
    if (indexed) w.enable(id.index);
}

int PhysicsWorld::shape_layer(ShapeId id) const {
    const Impl::ShapeSlot* slot = impl_->shape(id);
    return slot ? slot->def.layer : 0;
}

void PhysicsWorld::set_position(BodyId id, Vec2 position) {
    Impl::BodySlot* slot = impl_->body(id);
    if (!slot || slot->position == to_b2(position)) return;
    impl_->place(id.index, to_b2(position));
}

Vec2 PhysicsWorld::position(BodyId id) const {
    const Impl::BodySlot* slot = impl_->body(id);
    return slot ? from_b2(slot->position) : Vec2{};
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
    // the moving bodies are. Each pass tests only the shapes that changed.
    if (!w.changed.empty()) w.contact_pass();
    const float h = count > 0 ? dt / static_cast<float>(count) : 0;
    for (int i = 0; i < count; ++i) {
        for (uint32_t b = 0; b < w.bodies.size(); ++b) {
            const Impl::BodySlot& slot = w.bodies[b];
            if (!slot.live || (slot.velocity.x == 0 && slot.velocity.y == 0)) continue;
            b2Vec2 c = slot.position;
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

void PhysicsWorld::set_shape_owner(ShapeId id, void* owner) {
    if (Impl::ShapeSlot* slot = impl_->shape(id)) slot->owner = owner;
}

void* PhysicsWorld::shape_owner(ShapeId id) const {
    const Impl::ShapeSlot* slot = impl_->shape(id);
    return slot ? slot->owner : nullptr;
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
