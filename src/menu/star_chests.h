// The chests of the map's star milestones (progress/rewards.h): a chest opens once the player's
// stars reach its mark and pays once, its coins and gems or the shop's pack it earns. Each chest
// is a button with a child "label"; one not yet reached takes no tap and shows its mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"

namespace menu {

enum class ChestState { Locked, Ready, Opened };

class star_chests : public platform::BehaviourOf<star_chests> {
  public:
    std::vector<platform::ObjectRef> chests;  // in the order of progress::kStarChests
    std::string opened_sprite;                // the picture of a chest already opened

    void on_enable() override;
    // Bound to chest `index`'s button: opens it when its mark is reached and it is still shut.
    void open_chest(int32_t index);

    ChestState state(int32_t index) const;

  private:
    void refresh();
    int32_t stars() const;
};

}  // namespace menu
