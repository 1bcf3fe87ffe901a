// A chapter's boss: an enemy whose fight changes as it loses health. Each threshold (a share of
// the health it came with) begins the ability named beside it: "summon" (a band of minions
// around it), "charge" (it runs past soldiers at a multiple of its speed for a while), "shield"
// (nothing hurts it for a while) or "enrage" (faster blows, harder, quicker feet). Its health
// and name stand on the HUD's `boss_bar` while it lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"

namespace units {

class charecter_enemy;

class enemy_boss : public platform::BehaviourOf<enemy_boss> {
  public:
    std::string name_key;                // the strings-file key of its name
    std::vector<float> thresholds;       // shares of its health, highest first
    std::vector<std::string> abilities;  // one per threshold
    platform::ObjectRef minion;          // the template a "summon" clones
    int32_t minion_count = 3;
    // A minion's health as a share of the boss's; its blows are half the boss's, it walks a
    // little quicker than the boss and drops an eighth of its iron.
    float minion_share = 0.1f;
    float charge_speed = 3;  // times its walking speed
    float charge_seconds = 2.5f;
    float shield_seconds = 4;
    platform::ObjectRef shield_look;  // shown while the shield holds

    void start() override;
    void update() override;

    // Phases begun so far: 0 until its first threshold.
    int32_t phase() const { return phase_; }
    bool charging() const { return charge_left_ > 0; }
    bool shielded() const { return shield_left_ > 0; }
    // Its health as a share of what it came with.
    float health_share() const;

  private:
    void begin(const std::string& ability);
    void summon();
    void end_charge();
    float walking_speed() const;

    charecter_enemy* self_ = nullptr;
    int32_t phase_ = 0;
    float charge_left_ = 0;
    float shield_left_ = 0;
};

// The HUD's boss bar: a panel with a fill and the boss's name, shown while a boss lives.
class boss_bar : public platform::BehaviourOf<boss_bar> {
  public:
    platform::ObjectRef panel;
    platform::ObjectRef fill;   // an image filled horizontally
    platform::ObjectRef title;  // a text

    void show(const std::string& name, float share);
    void hide();
};

// Whether `enemy` is a boss whose shield holds.
bool boss_shielded(const platform::GameObject& enemy);

}  // namespace units
