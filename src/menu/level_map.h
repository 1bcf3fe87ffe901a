// The level map's nodes: the levels of the build, the ones won, and the one to play next
// (the stored "levelG"). Each node's child "won", "next" or "locked" is shown accordingly, and
// nodes past the last level of the build are hidden. Refreshed each time the map is shown.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"

namespace menu {

class level_map : public platform::BehaviourOf<level_map> {
  public:
    std::vector<platform::ObjectRef> nodes;  // node i is level i + 1

    void on_enable() override;
};

}  // namespace menu
