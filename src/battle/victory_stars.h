// The campaign's side of a victory, on the victory panel: when the panel is shown after a win it
// shows the stars of this result, keeps the level's best stars and the highest level reached,
// and after the campaign's last level it shows the closing panel once the payout has counted up.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/routine.h"

namespace battle {

class victory_stars : public platform::BehaviourOf<victory_stars> {
  public:
    std::vector<platform::ObjectRef> stars;  // images, first star first
    std::string on_sprite, off_sprite;
    platform::ObjectRef PanelEnding;  // shown after the last level's victory
    float ending_delay = 0.5f;        // seconds after the payout has counted up

    void on_enable() override;

    // Stars of the victory this panel shows, 0 before one.
    int shown_stars() const { return shown_; }

  private:
    platform::Routine show_ending();
    int shown_ = 0;
};

}  // namespace battle
