// Behaviours: their routines, frame ticks and the scene and engine they reach.
#include "platform/behaviour.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"

namespace platform {

Scene& Component::scene() const {
    return object_->scene();
}
Engine& Component::engine() const {
    return object_->engine();
}

Behaviour::~Behaviour() = default;

bool Behaviour::is_active_and_enabled() const {
    return enabled_ && object().active_in_hierarchy();
}

void Behaviour::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before awake, or while the object is hidden, only the flag changes and neither hook runs.
    if (!awoken_ || !object().active_in_hierarchy()) return;
    if (enabled)
        on_enable();
    else
        on_disable();
}

void Behaviour::on_attach() {
    // Templates stay out of the scene's behaviour list, and no awake is queued for them here.
    if (object().is_template()) return;
    scene().register_behaviour(this);
    // A behaviour attached to a hidden object is registered now, but its awake is queued by
    // on_active_changed once the object is shown.
    if (object().active_in_hierarchy()) scene().queue_awake(this);
}

void Behaviour::on_active_changed(bool active) {
    if (active) {
        scene().queue_awake(this);
        return;
    }
    // One already disabled through set_enabled had its on_disable then, so hiding must not call it
    // again.
    if (awoken_ && enabled_) on_disable();
    // Hiding stops routines even on a disabled behaviour, whereas set_enabled(false) alone leaves
    // them in place.
    stop_all_routines();
}

void Behaviour::on_remove() {
    stop_all_routines();
}

void Behaviour::start_routine(Routine routine) {
    scene().add_routine(*this, std::move(routine));
}

void Behaviour::stop_all_routines() {
    scene().stop_routines(*this);
}

float Behaviour::delta_time() const {
    return engine().clock().delta_time();
}

}  // namespace platform
