// The level's optional challenge: its line on the battle's display from the start (what it asks,
// what it pays and how it stands), kept or broken as the battle goes, and paid once, on the
// first victory that kept it, with its result on the victory panel.
#pragma once

#include <cstdint>
#include <string>

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/ui.h"

namespace battle {

class GameManager;

enum class ChallengeState { Running, Broken, Paid, AlreadyPaid, Failed };

class battle_challenge : public platform::BehaviourOf<battle_challenge> {
  public:
    std::string rule;  // "no_power_ups", "max_soldiers" or "no_soldier_lost"
    int32_t limit = 0;
    int32_t coins = 0;
    int32_t gems = 0;
    platform::Ref<platform::Text> hud_label;     // on the battle's display
    platform::Ref<platform::Text> result_label;  // on the victory panel, hidden before

    void start() override;
    void update() override;

    // True while the battle so far keeps the challenge.
    bool kept() const;
    ChallengeState state() const { return state_; }

  private:
    void settle();
    void show_line();
    std::string rule_text() const;
    std::string reward_text() const;

    platform::Ref<GameManager> manager_;
    ChallengeState state_ = ChallengeState::Running;
    int32_t shown_placed_ = -1;
};

}  // namespace battle
