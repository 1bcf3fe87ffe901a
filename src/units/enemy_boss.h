// A chapter's boss: an enemy whose fight changes as it loses health. Each threshold (a share of
// the health it came with) begins the ability named beside it: "summon" (a band of minions
// around it), "charge" (it runs past soldiers at a multiple of its speed for a while), "shield"
// (nothing hurts it for a while) or "enrage" (faster blows, harder, quicker feet). Its health,
// name and phase marks stand on the HUD's `boss_bar` while it lives, and its coming on the field
// is stored, so the menu's enemies' page shows its card from then on.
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
    int32_t number = 0;                  // its chapter's number; 0 stores no meeting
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

// The HUD's boss bar: a framed panel with the boss's name, a fill that drains smoothly to its
// health with a paler trail behind it, and a mark at each threshold where a phase begins. The
// fill and trail are images filled horizontally from the right, so health drains towards the
// name's side as the text reads. Shown while a boss lives.
class boss_bar : public platform::BehaviourOf<boss_bar> {
  public:
    platform::ObjectRef panel;
    platform::ObjectRef fill;   // an image filled horizontally
    platform::ObjectRef trail;  // an image filled horizontally, under the fill
    platform::ObjectRef title;  // a text
    platform::ObjectRef mark;   // a hidden mark, cloned once per threshold over the track
    platform::ObjectRef ward;   // shown over the track while the boss's shield holds
    std::string mark_passed;    // the picture of a mark whose phase has begun
    float drain_rate = 12;     // how fast the fill closes on the health (share of the gap a second)
    float trail_rate = 2.5f;   // the same for the trail, once its pause is over
    float trail_pause = 0.4f;  // seconds the trail waits after a blow before it follows

    // The boss's name, its health share, its thresholds (highest first), phases begun so far and
    // whether its shield holds.
    void show(const std::string& name, float share, const std::vector<float>& thresholds,
              int32_t phases_begun, bool shielded);
    void hide();
    void update() override;

  private:
    void place_marks(const std::vector<float>& thresholds);
    void light_marks(int32_t phases_begun);
    void draw_shares();

    std::vector<platform::ObjectRef> marks_;
    std::vector<float> thresholds_;
    std::string mark_sprite_;
    float target_ = 1;
    float shown_ = 1;
    float trail_ = 1;
    float trail_wait_ = 0;
    int32_t lit_ = -1;
};

// Whether `enemy` is a boss whose shield holds.
bool boss_shielded(const platform::GameObject& enemy);

}  // namespace units
