// Tweens bound to scene objects and interface elements.
#include "platform/tweens.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace platform {

namespace {

// Builds tweens that read and write one property of a scene object. Each public tween function
// supplies a getter and a setter to a shared helper, which wraps them in a channel and hands it to
// the engine's tween system. Closures keep the object's id and look it up at each use, so a tween
// can outlive its object. One owner value per object ties its tweens together for cancelling and
// querying.
uint64_t owner_of(const GameObject& o) {
    return (uint64_t{o.id().index} << 32) | o.id().generation;
}

// The tweened object as the closures hold it: small and plainly copyable, so a closure fits
// inside its std::function and making a tween takes no heap allocation.
struct Target {
    const ObjectTable* table;
    ObjectId id;
    // Null once the id no longer resolves, which is how the closures learn that the object is
    // gone.
    GameObject* get() const { return table->get(id); }
};

Target target_of(GameObject& o) {
    return {&o.engine().objects(), o.id()};
}

TweenDef to_def(GameObject& object, ObjectTweenDef def) {
    TweenDef out{.duration = def.duration, .delay = def.delay, .ease = def.ease};
    const Target target = target_of(object);
    const bool remove = def.remove_on_complete;
    if (def.on_complete) {
        // The caller's callback runs first and may itself destroy the object, so the target is
        // looked up again before removal.
        out.on_complete = [target, remove, done = std::move(def.on_complete)]() {
            done();
            if (remove)
                if (GameObject* o = target.get()) o->scene().destroy(*o);
        };
    } else if (remove) {
        out.on_complete = [target]() {
            if (GameObject* o = target.get()) o->scene().destroy(*o);
        };
    }
    return out;
}

// Get and Set are lambdas without captures, made where they are called.
template <class T, class Get, class Set>
TweenId add(GameObject& object, T to, ObjectTweenDef def, Get, Set) {
    // The getter and setter below dereference the lookup unchecked, so they may run only while
    // `alive` returns true.
    const Target target = target_of(object);
    TweenChannel<T> channel{
        .alive = [target]() { return target.get() != nullptr; },
        .get = [target]() { return Get{}(*target.get()); },
        .set = [target](T v) { Set{}(*target.get(), v); },
        .owner = owner_of(object),
    };
    // The owner packs the id's index above its generation: index 3, generation 2 gives
    // 0x300000002, so a reused index with a new generation is a different owner.
    return object.engine().tweens().tween<T>(std::move(channel), to,
                                             to_def(object, std::move(def)));
}

// The assert vanishes under NDEBUG, so callers must make sure the component exists for as long as
// the tween runs.
RectTransform& rect(GameObject& o) {
    auto* r = o.get_component<RectTransform>();
    assert(r && "anchored tweens need a RectTransform");
    return *r;
}

Text& text(GameObject& o) {
    auto* t = o.get_component<Text>();
    assert(t && "text tweens need a Text");
    return *t;
}

}  // namespace

TweenId tween_scale(GameObject& object, Vec3 to, ObjectTweenDef def) {
    return add<Vec3>(
        object, to, std::move(def), [](GameObject& o) { return o.local_scale(); },
        [](GameObject& o, Vec3 v) { o.set_local_scale(v); });
}

TweenId tween_position(GameObject& object, Vec3 to, ObjectTweenDef def) {
    return add<Vec3>(
        object, to, std::move(def), [](GameObject& o) { return o.position(); },
        [](GameObject& o, Vec3 v) { o.set_position(v); });
}

// Writes x alone and leaves y as it is, so a tween of the other axis can run beside it.
TweenId tween_anchored_x(GameObject& object, float to, ObjectTweenDef def) {
    return add<float>(
        object, to, std::move(def), [](GameObject& o) { return rect(o).anchored_position.x; },
        [](GameObject& o, float v) { rect(o).anchored_position.x = v; });
}

TweenId tween_anchored_y(GameObject& object, float to, ObjectTweenDef def) {
    return add<float>(
        object, to, std::move(def), [](GameObject& o) { return rect(o).anchored_position.y; },
        [](GameObject& o, float v) { rect(o).anchored_position.y = v; });
}

TweenId tween_text_alpha(GameObject& object, float to, ObjectTweenDef def) {
    return add<float>(
        object, to, std::move(def), [](GameObject& o) { return text(o).color.a; },
        [](GameObject& o, float v) { text(o).color.a = v; });
}

// Matches by owner, not by property: scale, position, anchor and alpha tweens of the object all
// carry the same value.
void cancel_tweens(GameObject& object) {
    object.engine().tweens().cancel_owner(owner_of(object));
}

bool is_tweening(GameObject& object) {
    return object.engine().tweens().is_tweening(owner_of(object));
}

// The zero-length tween to zero scale is added before the half-second one, whose OutBack ease
// overshoots `to` before settling.
void pop(GameObject& object, Vec3 to) {
    tween_scale(object, {0, 0, 0}, {.duration = 0, .ease = Ease::InBack});
    tween_scale(object, to, {.duration = 0.5f, .ease = Ease::OutBack});
}

void elastic_pop(GameObject& object, Vec3 to) {
    tween_scale(object, {0, 0, 0}, {.duration = 0, .ease = Ease::InElastic});
    tween_scale(object, to, {.duration = 0.5f, .ease = Ease::OutElastic});
}

}  // namespace platform
