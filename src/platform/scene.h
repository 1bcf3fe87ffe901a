// A scene owns its objects, their routines and their physics world, and runs their steps.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/game_object.h"
#include "platform/routine.h"

namespace platform {

class Behaviour;
class Collider;
class PhysicsWorld;
class PhysicsBridge;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec2 point{};
    float distance = 0;
    GameObject* object() const;
    explicit operator bool() const { return collider != nullptr; }
};

class Scene {
  public:
    Scene(Engine& engine, std::string name, int build_index);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }

    // Creating objects. While a scene is being built, creation steps wait until it is done.
    GameObject& create(std::string name, GameObject* parent = nullptr);
    // A stored object that is never shown or found, only cloned.
    GameObject& create_template(std::string name, GameObject* parent = nullptr);
    // Deep clone of `original` (every component with its values) at a world position.
    // The creation steps of the clone have run when this returns.
    GameObject& instantiate(const GameObject& original, Vec3 position,
                            GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original);

    // Removal at the end of this frame, or after `delay` seconds of game time.
    void destroy(GameObject& object, float delay = 0);
    void destroy(const ObjectRef& object, float delay = 0);

    // Lookups among shown objects.
    GameObject* find(std::string_view name) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    template <class T>
    T* find_object_of_type() const {
        for (GameObject* o : objects_)
            if (o->active_in_hierarchy())
                if (T* t = o->get_component<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_objects_of_type() const {
        std::vector<T*> out;
        for (GameObject* o : objects_)
            if (o->active_in_hierarchy())
                o->for_each_component<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    // The behaviours of type T on shown objects, in the order they were made, passed to `f`
    // until it returns true; the one it stopped at, else null. Walks the behaviours only, so
    // it costs far less than find_objects_of_type in a scene of many plain objects.
    template <class T, class F>
    T* find_behaviour_of_type(F&& f) const {
        static_assert(std::is_base_of_v<Behaviour, T>);
        for (Behaviour* b : behaviours_)
            if (b->is_a<T>() && b->object().active_in_hierarchy())
                if (T* t = static_cast<T*>(b); f(*t)) return t;
        return nullptr;
    }
    template <class T>
    T* find_behaviour_of_type() const {
        return find_behaviour_of_type<T>([](const T&) { return true; });
    }
    // Every live (not template) object in creation order, shown or not.
    const std::vector<GameObject*>& objects() const { return objects_; }
    std::vector<GameObject*> roots() const;

    // Physics queries on the scene's world.
    PhysicsWorld& physics();
    PhysicsBridge& physics_bridge();
    // The shape under a world point (the newest one when several overlap).
    Collider* overlap_point(Vec2 point, uint32_t layer_mask = ~0u);
    std::vector<Collider*> overlap_point_all(Vec2 point, uint32_t layer_mask = ~0u);
    RaycastHit raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layer_mask = ~0u);

    // Deferring creation steps: while held, awake()/on_enable() are queued and run on release.
    void hold_creation_steps() { ++creation_hold_; }
    void release_creation_steps();

    // Frame phases, run by the engine in this order.
    void run_physics(float dt);
    void run_start_ups();
    void run_frame_ticks();
    void run_routines(double dt);
    void run_component_ticks();
    void run_removals(float dt);

    // Called by the engine's own components and behaviours.
    void register_behaviour(Behaviour* b);
    void add_routine(Behaviour& owner, Routine routine);
    void stop_routines(Behaviour& owner);
    void queue_awake(Behaviour* b);
    bool creation_held() const { return creation_hold_ > 0; }
    void register_ticking(Component* c);
    size_t routine_count() const;
    size_t behaviour_count() const { return behaviours_.size(); }

  private:
    friend class GameObject;
    struct RoutineSlot {
        Routine::Handle handle;
        Behaviour* owner;
        bool cancelled = false;
        bool running = false;
    };
    struct TimedRemoval {
        ObjectRef object;
        double seconds_left;
    };

    GameObject& new_object(std::string name, GameObject* parent, bool is_template);
    using CloneList = std::vector<std::pair<const GameObject*, GameObject*>,
                                  pool::Allocator<std::pair<const GameObject*, GameObject*>>>;
    GameObject& clone_objects(const GameObject& original, GameObject* parent, CloneList& clones);
    void remove_now(GameObject& object);
    void run_pending_awakes();
    void compact_lists();
    void compact_routines();

    Engine* engine_;
    std::string name_;
    int build_index_;
    std::vector<GameObject*> objects_;                // live objects, creation order (not owning)
    std::vector<std::unique_ptr<GameObject>> owned_;  // every object, templates included
    std::vector<Behaviour*> behaviours_;
    std::vector<Component*> ticking_;
    std::vector<RoutineSlot> routines_;
    std::vector<Behaviour*> pending_awake_;
    std::vector<ObjectRef> removals_;
    std::vector<TimedRemoval> timed_removals_;
    std::unique_ptr<PhysicsBridge> physics_;
    int creation_hold_ = 0;
    // Every list above is in the order its entries came in, and entries carry the sequence
    // number they came in with, so a compaction starts at the oldest entry removed since the
    // last one: the arrows and effects that come and go are the newest, at the lists' ends.
    uint64_t next_list_seq_ = 1;
    static constexpr uint64_t kNoneRemoved = ~uint64_t{0};
    uint64_t oldest_removed_object_ = kNoneRemoved;
    uint64_t oldest_removed_behaviour_ = kNoneRemoved;
    uint64_t oldest_removed_ticking_ = kNoneRemoved;
    bool routines_dirty_ = false;  // a routine ended or was stopped since the last compaction
};

}  // namespace platform
