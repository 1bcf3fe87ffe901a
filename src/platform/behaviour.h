// Behaviours: game logic attached to scene objects, run by the engine in fixed steps.
//
// Steps: awake() when the object is created or cloned (before the creator writes fields),
// start() once before the first update(), update() every frame, on_trigger_enter() when another
// trigger shape starts touching one of this object's shapes, on_pointer_down() on a press over
// one of its shapes, on_enable()/on_disable() when it is shown or hidden.
#pragma once

#include "platform/component.h"
#include "platform/routine.h"

namespace platform {

class Collider;
struct PointerEvent;

class Behaviour : public Component {
  public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled and on a shown object.
    bool is_active_and_enabled() const;

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_pointer_down() {}
    virtual void on_begin_drag(const PointerEvent&) {}
    virtual void on_drag(const PointerEvent&) {}
    virtual void on_end_drag(const PointerEvent&) {}

    // Starts a routine owned by this behaviour; it runs until its first wait at once.
    // It stops when the object is hidden or removed.
    void start_routine(Routine routine);
    void stop_all_routines();

    // The frame's game time, for frame ticks.
    float delta_time() const;

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

  private:
    friend class Scene;
    void on_active_changed(bool active) override;
    void on_attach() override;
    void on_remove() override;

    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool registered_ = false;
    bool has_routines_ = false;  // a routine was started since its routines were last stopped
    uint64_t list_seq_ = 0;      // its place in the scene's behaviour list, once registered
};

template <class Derived>
using BehaviourOf = ComponentOf<Derived, Behaviour>;

}  // namespace platform
