// The base of everything attached to a scene object: behaviours, renderers, shapes, widgets.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/object_ref.h"
#include "platform/pool.h"

namespace platform {

class GameObject;
class Scene;
class Engine;
class Component;

namespace detail {
// A dense number for each component class made through ComponentOf, from 1, in order of first
// use; 0 for anything else.
std::uint32_t new_component_type_id();

// Whether a component is a T, answered once per component class by a cast and then read from a
// table: lookups by type cost an index, not a cast, per component. Main thread only.
template <class T>
struct ComponentTypeMatches {
    static inline std::vector<std::int8_t> known;  // by class number: 0 unknown, 1 yes, 2 no
};
}  // namespace detail

class Component {
  public:
    Component() = default;
    // A copy belongs to no object until it is attached; the clone machinery attaches it.
    Component(const Component&) : object_(nullptr) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Components come and go with every unit and arrow: their memory is recycled.
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        pool::release(block, size);
    }

    GameObject& object() const { return *object_; }
    bool attached() const { return object_ != nullptr; }
    Scene& scene() const;
    Engine& engine() const;

    // Deep copy of this component's values, for cloning templates.
    virtual std::unique_ptr<Component> clone() const = 0;
    // The number of the component's class (see detail::new_component_type_id).
    virtual std::uint32_t type_id() const { return 0; }

    // Whether this component is a T (T itself or a class derived from it).
    template <class T>
    bool is_a() const {
        if constexpr (std::is_same_v<T, Component>) {
            return true;
        } else {
            auto& known = detail::ComponentTypeMatches<T>::known;
            const std::uint32_t id = type_id_;
            if (id != 0 && id < known.size() && known[id] != 0) return known[id] == 1;
            const bool yes = dynamic_cast<const T*>(this) != nullptr;
            if (id == 0) return yes;
            if (id >= known.size()) known.resize(id + 1, 0);
            known[id] = yes ? 1 : 2;
            return yes;
        }
    }

    // Hooks the engine layer uses for its own components (shapes, sources, renderers).
    virtual void on_attach() {}
    virtual void on_active_changed(bool /*active*/) {}
    virtual void on_remove() {}
    // Per-frame work of engine components (animation players, scroll inertia), after the
    // behaviours' frame ticks; registered with Scene::register_ticking.
    virtual void tick(float /*dt*/, float /*unscaled_dt*/) {}

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
    std::uint32_t type_id_ = 0;   // type_id(), kept when the component is attached
    std::uint64_t tick_seq_ = 0;  // its place in the scene's ticking list; 0 while not in it
};

// Gives a component type its clone by copy construction.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    std::uint32_t type_id() const override {
        static const std::uint32_t id = detail::new_component_type_id();
        return id;
    }
};

}  // namespace platform
