// A scene: its objects, lookups, removals, routines and physics world.
#include "platform/scene.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace platform {

// The object and all its descendants, parents first.
static std::vector<GameObject*, pool::Allocator<GameObject*>> subtree_of(GameObject& root) {
    // `out` is both the result and the work queue: it grows while it is walked, hence the index
    // loop. An object comes after its parent, which remove_now relies on when it reads the list
    // backwards.
    std::vector<GameObject*, pool::Allocator<GameObject*>> out{&root};
    for (size_t i = 0; i < out.size(); ++i)
        for (GameObject* c : out[i]->children()) out.push_back(c);
    return out;
}

GameObject* RaycastHit::object() const {
    return collider ? &collider->object() : nullptr;
}

Scene::Scene(Engine& engine, std::string name, int build_index)
    : engine_(&engine),
      name_(std::move(name)),
      build_index_(build_index),
      physics_(std::make_unique<PhysicsBridge>(*this)) {}

Scene::~Scene() {
    // Everything ends with its scene: hide-steps and removal-steps run, then memory goes.
    for (GameObject* o : objects_) o->removed_ = true;
    // The removed_ marks set above make destroy() and add_routine() return at once for these
    // objects when a step below calls them.
    for (Behaviour* b : behaviours_) {
        if (!b) continue;
        if (b->awoken_ && b->enabled_ && b->object().active_in_hierarchy()) b->on_disable();
        if (b->awoken_) b->on_destroy();
    }
    // Destroying a suspended coroutine runs the destructors of its locals, so this happens while
    // the objects and components still exist.
    for (RoutineSlot& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    // Walks owned_ rather than objects_, so the components of templates get their on_remove too.
    for (auto& o : owned_)
        for (auto& c : o->components_) c->on_remove();
    // The physics goes after the last on_remove and before the objects are freed.
    physics_.reset();
    owned_.clear();
}

GameObject& Scene::new_object(std::string name, GameObject* parent, bool is_template) {
    owned_.push_back(std::make_unique<GameObject>(*this, std::move(name), is_template));
    GameObject& o = *owned_.back();
    // Numbers only rise and entries are appended, so objects_ and owned_ stay sorted by list_seq_;
    // compact_from's binary search depends on that.
    o.list_seq_ = next_list_seq_++;
    // Templates are owned but not listed, so find, find_all_with_tag and roots never return them.
    if (!is_template) objects_.push_back(&o);
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    // A template is never active, which keeps its behaviours from waking, and a child made under a
    // hidden parent starts hidden.
    o.active_in_hierarchy_ = !is_template && (parent ? parent->active_in_hierarchy_ : true);
    return o;
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    assert((!parent || !parent->is_template()) && "use create_template under a template");
    return new_object(std::move(name), parent, false);
}

GameObject& Scene::create_template(std::string name, GameObject* parent) {
    assert((!parent || parent->is_template()) && "templates live under templates");
    return new_object(std::move(name), parent, true);
}

GameObject& Scene::clone_objects(const GameObject& original, GameObject* parent,
                                 CloneList& clones) {
    // Made without a parent and linked by hand below, because the active state can only be worked
    // out once active_self_ has been copied. The copy is an ordinary object even when the original
    // is a template.
    GameObject& copy = new_object(original.name_, nullptr, false);
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    copy.active_self_ = original.active_self_;
    copy.local_position_ = original.local_position_;
    copy.local_scale_ = original.local_scale_;
    copy.local_rotation_ = original.local_rotation_;
    copy.parent_ = parent;
    if (parent) parent->children_.push_back(&copy);
    copy.active_in_hierarchy_ = copy.active_self_ && (parent ? parent->active_in_hierarchy_ : true);
    clones.emplace_back(&original, &copy);
    // Children come after their parent is complete, since their active state is read from it;
    // `clones` therefore lists parents first.
    for (const GameObject* child : original.children_) clone_objects(*child, &copy, clones);
    return copy;
}

GameObject& Scene::instantiate(const GameObject& original, Vec3 position, GameObject* parent) {
    // While held, queue_awake only collects behaviours, so none of them wakes in a half-built
    // clone.
    hold_creation_steps();
    // Every object of the clone exists before any component is copied, so handles copied into
    // components can be re-pointed at their clone counterparts.
    CloneList clones;
    GameObject& root = clone_objects(original, nullptr, clones);
    // Two orders are needed: `lookup` is sorted by the original's address for searching, while
    // `clones` keeps parents first for attaching the components.
    CloneList lookup = clones;
    std::sort(lookup.begin(), lookup.end());
    for (auto [from, to] : clones)
        for (const auto& c : from->components_) {
            std::unique_ptr<Component> cc;
            {
                // The scope covers just the copying, so the lookup is no longer in force when
                // attach() runs.
                CloneScope scope(lookup);
                cc = c->clone();
            }
            to->attach(std::move(cc));
        }
    root.local_position_ = position;
    if (parent) root.set_parent(parent, true);
    // Comes after position and parent are set, so awake() sees the clone in its final place.
    release_creation_steps();
    return root;
}

GameObject& Scene::instantiate(const GameObject& original) {
    return instantiate(original, original.local_position_, nullptr);
}

void Scene::destroy(GameObject& object, float delay) {
    // Nothing is removed here: the object stays usable until run_removals. Asking twice does no
    // harm, since remove_now ignores an object that is already removed.
    if (object.is_template() || object.removed_) return;
    if (delay > 0)
        timed_removals_.push_back({object.ref(), delay});
    else
        removals_.push_back(object.ref());
}

void Scene::destroy(const ObjectRef& object, float delay) {
    if (GameObject* o = object.get()) destroy(*o, delay);
}

// Searches in creation order and returns the first match; hidden objects are passed over, so null
// can also mean that the object exists but is not shown.
GameObject* Scene::find(std::string_view name) const {
    for (GameObject* o : objects_)
        if (o->active_in_hierarchy_ && o->name_ == name) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_)
        if (o->active_in_hierarchy_ && o->tag_ == tag) out.push_back(o);
    return out;
}

// Unlike the lookups by name and tag, this includes hidden objects.
std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_)
        if (!o->parent_) out.push_back(o);
    return out;
}

PhysicsWorld& Scene::physics() {
    return physics_->world();
}
PhysicsBridge& Scene::physics_bridge() {
    return *physics_;
}

Collider* Scene::overlap_point(Vec2 point, uint32_t layer_mask) {
    return physics_->overlap_point(point, layer_mask);
}

std::vector<Collider*> Scene::overlap_point_all(Vec2 point, uint32_t layer_mask) {
    return physics_->overlap_point_all(point, layer_mask);
}

RaycastHit Scene::raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layer_mask) {
    return physics_->raycast(origin, direction, distance, layer_mask);
}

// --- creation steps ---

void Scene::queue_awake(Behaviour* b) {
    if (creation_hold_ > 0) {
        pending_awake_.push_back(b);
        return;
    }
    // For a hidden object awoken_ stays false, so a later call can still wake it.
    if (b->object().removed_ || !b->object().active_in_hierarchy()) return;
    if (!b->awoken_) {
        // Set before the call, so that a call coming back here from within awake() does not run it
        // a second time.
        b->awoken_ = true;
        b->awake();
    }
    // Checked again because awake() may have disabled the behaviour or hidden its object.
    if (b->enabled_ && b->object().active_in_hierarchy()) b->on_enable();
}

void Scene::release_creation_steps() {
    assert(creation_hold_ > 0);
    // Holds nest: an inner release only lowers the count, and the outermost one runs the collected
    // steps.
    if (--creation_hold_ > 0) return;
    run_pending_awakes();
}

void Scene::run_pending_awakes() {
    // Creation steps may create more objects; those run in the same pass, in order.
    for (size_t i = 0; i < pending_awake_.size(); ++i) {
        Behaviour* b = pending_awake_[i];
        // Looks for the same behaviour among the earlier entries; one queued several times is
        // handled at its first entry only.
        bool dup = std::find(pending_awake_.begin(), pending_awake_.begin() + static_cast<long>(i),
                             b) != pending_awake_.begin() + static_cast<long>(i);
        if (dup) continue;
        if (b->object().removed_ || !b->object().active_in_hierarchy()) continue;
        if (!b->awoken_) {
            b->awoken_ = true;
            b->awake();
        }
        if (b->enabled_ && b->object().active_in_hierarchy()) b->on_enable();
    }
    pending_awake_.clear();
}

void Scene::register_behaviour(Behaviour* b) {
    if (b->registered_) return;
    b->registered_ = true;
    // Taken from the same rising counter as the objects, which keeps behaviours_ sorted for
    // compact_from.
    b->list_seq_ = next_list_seq_++;
    behaviours_.push_back(b);
    // Added to an object already on its way out (by another's removal step): it goes with it.
    if (b->object().removed_)
        oldest_removed_behaviour_ = std::min(oldest_removed_behaviour_, b->list_seq_);
}

void Scene::register_ticking(Component* c) {
    // A tick_seq_ of 0 stands for "not registered", so the counter must never hand out 0.
    if (c->tick_seq_ != 0) return;
    c->tick_seq_ = next_list_seq_++;
    ticking_.push_back(c);
    if (c->object().removed_)
        oldest_removed_ticking_ = std::min(oldest_removed_ticking_, c->tick_seq_);
}

// --- frame phases ---

void Scene::run_physics(float dt) {
    physics_->step(dt);
}

void Scene::run_start_ups() {
    // The count is taken once: behaviours added by a start() wait for the next call. The loop uses
    // indices because such an addition may move the vector's storage.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // A behaviour that is hidden or disabled now is not marked started, so later calls try it
        // again.
        if (!b || b->started_ || !b->awoken_ || !b->is_active_and_enabled() || b->object().removed_)
            continue;
        b->started_ = true;
        b->start();
    }
}

void Scene::run_frame_ticks() {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // Needs started_, so update() never comes before start(). Removed behaviours stay listed
        // until compact_lists, hence the removed_ check.
        if (b && b->started_ && b->is_active_and_enabled() && !b->object().removed_) b->update();
    }
}

void Scene::run_component_ticks() {
    float dt = engine_->clock().delta_time();
    float udt = engine_->clock().unscaled_delta_time();
    size_t n = ticking_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = ticking_[i];
        if (c && c->object().active_in_hierarchy() && !c->object().removed_) c->tick(dt, udt);
    }
}

// --- routines ---

void Scene::add_routine(Behaviour& owner, Routine routine) {
    if (!routine) return;
    // Returning here leaves the frame with `routine`, whose destructor destroys it without having
    // run any of it.
    if (owner.object().removed_ || !owner.object().active_in_hierarchy())
        return;  // nothing runs hidden
    Routine::Handle h = routine.release();
    // Must come before the first resume: a wait stores the current frame through this pointer, and
    // without it would store 0.
    h.promise().frame_counter = engine_->clock().frame_counter();
    routines_.push_back({h, &owner});
    owner.has_routines_ = true;
    // An index, not a reference, because the routine may start others and make the vector grow
    // during resume().
    size_t index = routines_.size() - 1;
    routines_[index].running = true;
    h.resume();  // up to its first wait, as the caller expects
    routines_[index].running = false;
    if (h.done()) routines_dirty_ = true;
}

void Scene::stop_routines(Behaviour& owner) {
    // Most behaviours that go (arrows, effects) never started one.
    if (!owner.has_routines_) return;
    owner.has_routines_ = false;
    // Only marks them: a routine may stop its own owner's routines, and its frame must not be
    // destroyed while it runs. compact_routines frees them later.
    for (RoutineSlot& r : routines_)
        if (r.owner == &owner) r.cancelled = true;
    routines_dirty_ = true;
}

size_t Scene::routine_count() const {
    size_t n = 0;
    for (const RoutineSlot& r : routines_)
        if (!r.cancelled && r.handle && !r.handle.done()) ++n;
    return n;
}

void Scene::run_routines(double dt) {
    uint64_t frame = engine_->clock().frame();
    // Routines started during this loop lie beyond n; they have already run up to their first wait
    // in add_routine.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineSlot& slot = routines_[i];
        if (slot.cancelled || !slot.handle || slot.handle.done()) continue;
        auto& p = slot.handle.promise();
        // So a wait in seconds does not count the step of the frame it began in.
        if (p.suspended_frame == frame) continue;  // it waited during this frame: next frame on
        bool resume = false;
        if (p.wait == WaitKind::Frame) {
            resume = true;
        } else if (p.wait == WaitKind::Seconds) {
            // A wait of 0.05 with steps of 0.02 leaves 0.03, 0.01, then -0.01, and resumes on the
            // third step. The overshoot is not carried into the next wait.
            p.seconds_left -= dt;
            // The tolerance absorbs rounding, so a tiny remainder after repeated subtraction does
            // not cost one more frame.
            resume = p.seconds_left <= 1e-7;
        }
        if (!resume) continue;
        // Copied out of the slot because `slot` may dangle once resume() has made the vector grow.
        Routine::Handle h = slot.handle;
        routines_[i].running = true;
        h.resume();
        routines_[i].running = false;  // the vector may have grown: index again
        if (h.done()) routines_dirty_ = true;
    }
}

// --- removals ---

void Scene::remove_now(GameObject& object) {
    if (object.removed_) return;
    // Hide first so that hide-steps run, then removal-steps, children before parents.
    auto subtree = subtree_of(object);
    bool was_active = object.active_in_hierarchy_;
    if (was_active) {
        // Hiding goes through the whole subtree before anything in it is marked removed, so the
        // hide-steps still find it intact.
        object.active_self_ = false;
        object.refresh_active(false);
    }
    // Backwards through a parents-first list gives children first.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        o->removed_ = true;
        // Remembers the lowest number removed, from which compact_lists has to start; the two
        // below do the same for their own lists.
        oldest_removed_object_ = std::min(oldest_removed_object_, o->list_seq_);
        for (auto& c : o->components_) {
            if (c->tick_seq_ != 0)
                oldest_removed_ticking_ = std::min(oldest_removed_ticking_, c->tick_seq_);
            if (c->is_a<Behaviour>() && static_cast<Behaviour*>(c.get())->registered_)
                oldest_removed_behaviour_ = std::min(oldest_removed_behaviour_,
                                                     static_cast<Behaviour*>(c.get())->list_seq_);
            // A behaviour that never woke gets no on_destroy, but on_remove runs for every
            // component.
            if (c->is_a<Behaviour>() && static_cast<Behaviour*>(c.get())->awoken_)
                static_cast<Behaviour*>(c.get())->on_destroy();
            c->on_remove();
        }
    }
    // Detached only after the steps, which can thus still reach the parent. The memory lives on
    // until compact_lists.
    object.detach_from_parent();
}

void Scene::run_removals(float dt) {
    // No increment in the header: after an erase the next entry sits at the same index.
    for (size_t i = 0; i < timed_removals_.size();) {
        TimedRemoval& t = timed_removals_[i];
        t.seconds_left -= dt;
        if (!t.object.exists()) {
            timed_removals_.erase(timed_removals_.begin() + static_cast<long>(i));
        } else if (t.seconds_left <= 1e-6) {
            // Handed to the list worked through below, so an expired delay takes effect in this
            // same call.
            removals_.push_back(t.object);
            timed_removals_.erase(timed_removals_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Removal steps may ask for more removals; they run in this same pass.
    for (size_t i = 0; i < removals_.size(); ++i)
        if (GameObject* o = removals_[i].get()) remove_now(*o);
    removals_.clear();
    compact_lists();
}

namespace {

// Drops the entries of a list (in the order of `seq_of`) that `gone` says are removed, from the
// first entry that came in at `oldest` or later: none before it was removed.
template <class List, class Seq, class Gone>
void compact_from(List& list, uint64_t oldest, Seq&& seq_of, Gone&& gone) {
    // With numbers 3, 7, 9, 12 and oldest 9 the scan starts at the third entry and leaves the
    // first two untouched. The list must be sorted by `seq_of`.
    const auto from = std::lower_bound(list.begin(), list.end(), oldest,
                                       [&](const auto& e, uint64_t s) { return seq_of(e) < s; });
    list.erase(std::remove_if(from, list.end(), gone), list.end());
}

}  // namespace

void Scene::compact_routines() {
    if (!routines_dirty_) return;
    routines_dirty_ = false;
    // Finished or cancelled frames are destroyed here, never while running.
    std::erase_if(routines_, [](RoutineSlot& r) {
        // A frame in the middle of its resume stays, even when cancelled.
        if (r.running) return false;
        bool dead = r.cancelled || !r.handle || r.handle.done();
        if (dead && r.handle) r.handle.destroy();
        return dead;
    });
}

void Scene::compact_lists() {
    compact_routines();
    // Routines are handled before this test because they can end without any object being removed.
    if (oldest_removed_object_ == kNoneRemoved) return;
    // The test reads the behaviour's object, so the objects must still be alive here. If no
    // behaviour was removed, the start mark is kNoneRemoved and the search ends at the list's end.
    compact_from(
        behaviours_, oldest_removed_behaviour_, [](Behaviour* b) { return b->list_seq_; },
        [](Behaviour* b) { return b->object().removed_; });
    compact_from(
        ticking_, oldest_removed_ticking_, [](Component* c) { return c->tick_seq_; },
        [](Component* c) { return c->object().removed_; });
    compact_from(
        objects_, oldest_removed_object_, [](GameObject* o) { return o->list_seq_; },
        [](GameObject* o) { return o->removed_; });
    // Last: the objects go with their entries in owned_.
    compact_from(
        owned_, oldest_removed_object_,
        [](const std::unique_ptr<GameObject>& o) { return o->list_seq_; },
        [](const std::unique_ptr<GameObject>& o) { return o->removed_; });
    // Reset together, so the next removals take their minimum afresh and a call without removals
    // returns early.
    oldest_removed_object_ = oldest_removed_behaviour_ = oldest_removed_ticking_ = kNoneRemoved;
}

}  // namespace platform
