// Small behaviours of the lane tiles. No battle logic reads their values; placement works
// without them (it looks at the tile's tag and children).
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object_ref.h"

namespace battle {

// Kept by the object "tiles_friends", the parent of the lane tiles.
class spawn_friend : public platform::BehaviourOf<spawn_friend> {
  public:
    platform::Vec3 offset{};
    int index_charecter = 0;
    platform::ObjectRef parent_cahrecters;

    void awake() override { offset = {0, 0, -3}; }
};

// On every lane tile; remembers the lane of the last press on it.
class clicks_tiles : public platform::BehaviourOf<clicks_tiles> {
  public:
    platform::Ref<spawn_friend> spawn_;
    platform::Ref<spawn_friend> Spawnfrind;
    std::string nametag;

    void awake() override;
    void on_pointer_down() override;
};

}  // namespace battle
