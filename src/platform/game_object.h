// Scene objects: name, tag, layer, shown state, parent and children, transform, components.
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object_ref.h"

namespace platform {

// A list of components handed out by a lookup, on recycled memory.
template <class T>
using ComponentPtrs = std::vector<T*, pool::Allocator<T*>>;

class GameObject {
  public:
    GameObject(Scene& scene, std::string name, bool is_template);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        pool::release(block, size);
    }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer);

    // Shown state: its own flag, and the effective one through its parents.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    bool is_template() const { return is_template_; }
    bool is_removed() const { return removed_; }
    ObjectId id() const { return id_; }
    ObjectRef ref() const { return ObjectRef(this); }
    Scene& scene() const { return *scene_; }
    Engine& engine() const;

    // Hierarchy. Re-parenting keeps the world position unless told otherwise.
    GameObject* parent() const { return parent_; }
    void set_parent(GameObject* parent, bool keep_world_position = true);
    const std::vector<GameObject*>& children() const { return children_; }
    // Moves this object just after `sibling` (same parent; nothing otherwise): an interface
    // element is then drawn above it and takes the presses it would have taken.
    void move_after(const GameObject& sibling);
    size_t child_count() const { return children_.size(); }
    GameObject* child(size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    // A direct child by name, shown or not.
    GameObject* find_child(std::string_view name) const;
    // A descendant by slash-separated path of names ("panel/title"), shown or not.
    GameObject* find_path(std::string_view path) const;
    bool is_descendant_of(const GameObject& other) const;
    // This object (when shown) and every shown descendant, depth first.
    std::vector<GameObject*> shown_descendants();

    // Transform: local position and scale relative to the parent; rotation in degrees about z.
    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p) { local_position_ = p; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s) { local_scale_ = s; }
    float local_rotation() const { return local_rotation_; }
    void set_local_rotation(float degrees) { local_rotation_ = degrees; }
    Vec3 position() const;
    void set_position(Vec3 world);
    Vec3 world_scale() const;
    float world_rotation() const;
    void translate(Vec3 delta) { local_position_ = local_position_ + delta; }

    // Components.
    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    template <class T>
    T* get_component() const {
        for (const auto& c : components_)
            if (T* t = as<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    ComponentPtrs<T> get_components() const {
        ComponentPtrs<T> out;
        for (const auto& c : components_)
            if (T* t = as<T>(c.get())) out.push_back(t);
        return out;
    }
    // Calls f(T&) for each component that is a T, without building a list. Components that f
    // adds to this object are visited too.
    template <class T, class F>
    void for_each_component(F&& f) const {
        for (size_t i = 0; i < components_.size(); ++i)
            if (T* t = as<T>(components_[i].get())) f(*t);
    }
    // This object and its descendants, depth first; hidden ones only when asked.
    template <class T>
    T* get_component_in_children(bool include_hidden = false) const {
        if (!include_hidden && !active_in_hierarchy_ && !is_template_) return nullptr;
        if (T* t = get_component<T>()) return t;
        for (GameObject* c : children_)
            if (T* t = c->get_component_in_children<T>(include_hidden)) return t;
        return nullptr;
    }
    template <class T>
    ComponentPtrs<T> get_components_in_children(bool include_hidden = false) const {
        ComponentPtrs<T> out;
        collect_in_children<T>(out, include_hidden);
        return out;
    }
    template <class T>
    T* get_component_in_parent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->get_component<T>()) return t;
        return nullptr;
    }
    using ComponentList =
        std::vector<std::unique_ptr<Component>, pool::Allocator<std::unique_ptr<Component>>>;
    const ComponentList& components() const { return components_; }

  private:
    friend class Scene;
    friend class ObjectRef;
    template <class T>
    void collect_in_children(ComponentPtrs<T>& out, bool include_hidden) const {
        if (!include_hidden && !active_in_hierarchy_ && !is_template_) return;
        for (const auto& c : components_)
            if (T* t = as<T>(c.get())) out.push_back(t);
        for (GameObject* c : children_) c->collect_in_children<T>(out, include_hidden);
    }
    // A component as a T, or null: by the class table for component classes, by a cast for
    // anything else (a mix-in class).
    template <class T>
    static T* as(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return c->is_a<T>() ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    void attach(std::unique_ptr<Component> component);
    void refresh_active(bool parent_active);
    void detach_from_parent();

    Scene* scene_;
    const ObjectTable* table_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool is_template_;
    bool removed_ = false;
    uint64_t list_seq_ = 0;  // creation order, the order of the scene's object lists
    ObjectId id_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    ComponentList components_;
    Vec3 local_position_{};
    Vec3 local_scale_{1, 1, 1};
    float local_rotation_ = 0;
};

inline ObjectRef::ObjectRef(const GameObject* object) {
    if (object) {
        table_ = object->table_;
        id_ = object->id_;
    }
}

template <class T>
Ref<T>::Ref(T* component) {
    if (!component) return;
    const GameObject& o = component->object();
    const auto& list = o.components();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == component) {
            object_ = ObjectRef(&o);
            index_ = static_cast<uint32_t>(i);
            return;
        }
}

template <class T>
T* Ref<T>::get() const {
    GameObject* o = object_.get();
    if (!o || index_ >= o->components().size()) return nullptr;
    return static_cast<T*>(o->components()[index_].get());
}

}  // namespace platform
