// Handles to scene objects and their components that can tell when the object was removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class GameObject;
class Component;

// Generation 0 is never handed out, so a default ObjectId is null.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    friend constexpr bool operator==(ObjectId, ObjectId) = default;
    explicit constexpr operator bool() const { return generation != 0; }
};

// Every live object has a slot; removing it bumps the slot's generation so old ids go stale.
class ObjectTable {
  public:
    ObjectId add(GameObject* object);
    void remove(ObjectId id);
    GameObject* get(ObjectId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    size_t live_count() const { return live_; }
    // Objects made so far, for counting creations.
    uint64_t added_count() const { return added_; }

  private:
    struct Slot {
        GameObject* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    uint64_t added_ = 0;
};

// A reference to a scene object. Reads as empty once the object is removed.
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(const ObjectTable* table, ObjectId id) : table_(table), id_(id) {}
    ObjectRef(const GameObject* object);  // NOLINT: a raw object converts to its handle
    // A copy made while a template is cloned points into the clone (see CloneScope).
    ObjectRef(const ObjectRef& other) : table_(other.table_), id_(other.id_) {
        if (clone_scope_active()) remap_into_clone();
    }
    ObjectRef(ObjectRef&&) = default;
    ObjectRef& operator=(const ObjectRef&) = default;
    ObjectRef& operator=(ObjectRef&&) = default;

    GameObject* get() const { return table_ ? table_->get(id_) : nullptr; }
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool exists() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { *this = ObjectRef(); }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.id_ == b.id_; }

  private:
    static bool clone_scope_active();
    void remap_into_clone();

    const ObjectTable* table_ = nullptr;
    ObjectId id_;
};

// While a template is cloned, every handle copied into the clone that points at an object of
// the template is re-pointed at the matching object of the clone, so component fields need no
// per-type remapping. Handles to objects outside the template are kept as they are.
class CloneScope {
  public:
    // `clones` pairs each original with its clone, sorted by original.
    explicit CloneScope(std::span<const std::pair<const GameObject*, GameObject*>> clones);
    CloneScope(const CloneScope&) = delete;
    CloneScope& operator=(const CloneScope&) = delete;
    ~CloneScope();

  private:
    friend class ObjectRef;
    std::span<const std::pair<const GameObject*, GameObject*>> clones_;
    CloneScope* previous_;
};

// A reference to a component; it lives exactly as long as its object. It names the component
// by its place on the object, so a copy made during a clone names the clone's component.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* component);  // NOLINT: a raw component converts to its handle
    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool exists() const { return get() != nullptr; }
    const ObjectRef& object() const { return object_; }
    void reset() { *this = Ref(); }

  private:
    ObjectRef object_;
    uint32_t index_ = 0;
};

}  // namespace platform
