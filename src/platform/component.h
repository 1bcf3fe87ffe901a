// The base of everything attached to a scene object: behaviours, renderers, shapes, widgets.
#pragma once

#include <memory>

#include "platform/object_ref.h"

namespace platform {

class GameObject;
class Scene;
class Engine;

class Component {
  public:
    Component() = default;
    // A copy belongs to no object until it is attached; the clone machinery attaches it.
    Component(const Component&) : object_(nullptr) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& object() const { return *object_; }
    bool attached() const { return object_ != nullptr; }
    Scene& scene() const;
    Engine& engine() const;

    // Deep copy of this component's values, for cloning templates.
    virtual std::unique_ptr<Component> clone() const = 0;

    // Hooks the engine layer uses for its own components (shapes, sources, renderers).
    virtual void on_attach() {}
    virtual void on_active_changed(bool /*active*/) {}
    virtual void on_remove() {}
    // Per-frame work of engine components (animation players, scroll inertia), after the
    // behaviours' frame ticks; registered with Scene::register_ticking.
    virtual void tick(float /*dt*/, float /*unscaled_dt*/) {}

  private:
    friend class GameObject;
    GameObject* object_ = nullptr;
};

// Gives a component type its clone by copy construction.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace platform
