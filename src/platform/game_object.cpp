// Scene objects: hierarchy, transform, shown state and components.
#include "platform/game_object.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/portable_math.h"
#include "platform/scene.h"

namespace platform {

// Keeps scene objects in a tree and derives their shown state and world transform from their
// parents. Construction takes a slot in the engine's object table, which lets handles notice a
// removed object. The effective shown flag is stored, and refresh_active pushes it down the tree
// when set_active or set_parent changes it. World transforms are not stored: each query walks up
// the parents, so its cost grows with depth.
GameObject::GameObject(Scene& scene, std::string name, bool is_template)
    : scene_(&scene),
      table_(&scene.engine().objects()),
      name_(std::move(name)),
      is_template_(is_template) {
    id_ = scene.engine().objects().add(this);
}

GameObject::~GameObject() {
    // Frees the slot before the members are destroyed, so handles already read empty while the
    // components are torn down.
    if (id_) scene_->engine().objects().remove(id_);
}

Engine& GameObject::engine() const {
    return scene_->engine();
}

void GameObject::set_layer(int layer) {
    layer_ = layer;
}

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (is_template_) return;
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::refresh_active(bool parent_active) {
    bool now = parent_active && active_self_ && !is_template_ && !removed_;
    // Hooks run only on a real change: a child whose own flag is off gets no call when its parent
    // is shown.
    bool changed = now != active_in_hierarchy_;
    active_in_hierarchy_ = now;
    // Parents are told before children when shown, children before parents when hidden.
    if (changed && now)
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->on_active_changed(true);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refresh_active(now);
    if (changed && !now)
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->on_active_changed(false);
}

void GameObject::detach_from_parent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void GameObject::set_parent(GameObject* parent, bool keep_world_position) {
    if (parent == parent_) return;
    assert((!parent || !parent->is_descendant_of(*this)) &&
           "re-parenting under its own descendant");
    assert((!parent || parent->is_template_ == is_template_) &&
           "templates and live objects do not mix");
    // Both world values must be read before detaching, while the old parents still contribute.
    Vec3 world = position();
    Vec3 world_scale_before = world_scale();
    detach_from_parent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keep_world_position) {
        set_position(world);
        Vec3 ps = parent_ ? parent_->world_scale() : Vec3{1, 1, 1};
        // World scale 2 under a parent at 4 gives 0.5; a zero parent scale cannot be divided out,
        // so the world value is kept.
        auto safe_div = [](float a, float b) { return b != 0 ? a / b : a; };
        local_scale_ = {safe_div(world_scale_before.x, ps.x), safe_div(world_scale_before.y, ps.y),
                        safe_div(world_scale_before.z, ps.z)};
    }
    // detach_from_parent leaves the stored flag alone, so it is recomputed once the new link is in
    // place.
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::move_after(const GameObject& sibling) {
    if (!parent_ || sibling.parent_ != parent_ || &sibling == this) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The sibling is looked up after the erase, which shifts positions: moving a after b in [a, b,
    // c] goes through [b, c] to [b, a, c].
    siblings.insert(std::find(siblings.begin(), siblings.end(), &sibling) + 1, this);
}

GameObject* GameObject::find_child(std::string_view name) const {
    for (GameObject* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

GameObject* GameObject::find_path(std::string_view path) const {
    const GameObject* at = this;
    // For "panel/title" the first pass takes "panel" and leaves "title"; the second leaves nothing
    // and ends the loop. An empty path yields this object, a missing name null.
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        at = at->find_child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

bool GameObject::is_descendant_of(const GameObject& other) const {
    // Starts at the object itself, so set_parent's assertion also refuses self-parenting.
    for (const GameObject* p = this; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

std::vector<GameObject*> GameObject::shown_descendants() {
    std::vector<GameObject*> out;
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->active_in_hierarchy_) continue;
        out.push_back(o);
        // Pushed in reverse so the first child is popped first and its subtree precedes the next
        // child.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

Vec3 GameObject::world_scale() const {
    Vec3 s = local_scale_;
    for (const GameObject* p = parent_; p; p = p->parent_) s = mul(s, p->local_scale_);
    return s;
}

float GameObject::world_rotation() const {
    float r = local_rotation_;
    for (const GameObject* p = parent_; p; p = p->parent_) r += p->local_rotation_;
    return r;
}

// Positions compose through the parents' scales and rotations about z.
static Vec3 to_parent_space(const GameObject& parent, Vec3 local) {
    // The order is scale, rotation, offset: local (1, 0) under scale 2, rotation 90 and position
    // (5, 0) becomes (2, 0), (0, 2), then (5, 2).
    Vec3 s = mul(local, parent.local_scale());
    float r = parent.local_rotation() * 3.14159265358979f / 180.0f;
    if (r != 0) {
        float c = portable::cos(r), si = portable::sin(r);
        s = {s.x * c - s.y * si, s.x * si + s.y * c, s.z};
    }
    return s + parent.local_position();
}

Vec3 GameObject::position() const {
    Vec3 p = local_position_;
    for (const GameObject* q = parent_; q; q = q->parent_) p = to_parent_space(*q, p);
    return p;
}

void GameObject::set_position(Vec3 world) {
    if (!parent_) {
        local_position_ = world;
        return;
    }
    // Undoes to_parent_space backwards: for a root parent with scale 2, rotation 90 and position
    // (5, 0), world (5, 2) becomes (0, 2), (2, 0), then (1, 0).
    Vec3 origin = parent_->position();
    Vec3 scale = parent_->world_scale();
    float r = -parent_->world_rotation() * 3.14159265358979f / 180.0f;
    Vec3 d = world - origin;
    if (r != 0) {
        float c = portable::cos(r), si = portable::sin(r);
        d = {d.x * c - d.y * si, d.x * si + d.y * c, d.z};
    }
    auto safe_div = [](float a, float b) { return b != 0 ? a / b : a; };
    local_position_ = {safe_div(d.x, scale.x), safe_div(d.y, scale.y), safe_div(d.z, scale.z)};
}

namespace detail {
std::uint32_t new_component_type_id() {
    static std::uint32_t next = 0;
    return ++next;
}
}  // namespace detail

void GameObject::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    component->type_id_ = component->type_id();
    Component* c = component.get();
    components_.push_back(std::move(component));
    // Called last, so the hook finds the owner set and the component listed; c stays valid even if
    // the list reallocates.
    c->on_attach();
}

}  // namespace platform
