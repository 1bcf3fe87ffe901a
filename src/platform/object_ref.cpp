// Object handles with generation counters, and their re-pointing while a template is cloned.
#include "platform/object_ref.h"

#include <algorithm>
#include <cassert>

#include "platform/game_object.h"

namespace platform {

// Hands out ids that pair a slot index with its current generation. Removal raises the generation
// before the slot is reused, so id {3, 1} stops matching once slot 3 reaches 2. Clone scopes form
// a per-thread stack, and ObjectRef's copy constructor consults the innermost one.
ObjectId ObjectTable::add(GameObject* object) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    ++live_;
    ++added_;
    return {index, slots_[index].generation};
}

void ObjectTable::remove(ObjectId id) {
    assert(get(id) && "removing an object that is not in the table");
    Slot& slot = slots_[id.index];
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1;  // 0 stays the null generation
    free_.push_back(id.index);
    --live_;
}

namespace {
thread_local CloneScope* g_clone_scope = nullptr;
}

CloneScope::CloneScope(std::span<const std::pair<const GameObject*, GameObject*>> clones)
    : clones_(clones), previous_(g_clone_scope) {
    g_clone_scope = this;
}

CloneScope::~CloneScope() {
    // Scopes may nest, but must end in reverse order for this to restore the right one.
    g_clone_scope = previous_;
}

bool ObjectRef::clone_scope_active() {
    return g_clone_scope != nullptr;
}

void ObjectRef::remap_into_clone() {
    const auto& clones = g_clone_scope->clones_;
    const GameObject* original = get();
    // The binary search relies on the pairs being sorted by original; a handle that matches none
    // of them stays unchanged.
    auto it =
        std::lower_bound(clones.begin(), clones.end(), original,
                         [](const auto& pair, const GameObject* o) { return pair.first < o; });
    if (it != clones.end() && it->first == original) *this = ObjectRef(it->second);
}

}  // namespace platform
