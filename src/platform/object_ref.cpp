#include "platform/object_ref.h"

#include <cassert>

#include "platform/game_object.h"

namespace platform {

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

void RefRemap::operator()(ObjectRef& ref) const {
    auto it = objects_.find(ref.get());
    if (it != objects_.end()) ref = ObjectRef(it->second);
}

}  // namespace platform
