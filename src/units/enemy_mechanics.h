// The enemy kinds with a way of fighting of their own, each a behaviour beside the enemy's
// `charecter_enemy` on its template: the shielder that stops arrows for those behind it, the
// healer, the lane changer, the raider that runs past soldiers for the castle, and the hunter
// that goes for archers first. The enemy asks them through the free functions below.
#pragma once

#include <cstdint>
#include <string>

#include "platform/behaviour.h"
#include "platform/game_object.h"
#include "platform/object_ref.h"

namespace units {

class charecter_enemy;

// A move across to another lane: the enemy takes the new lane at once (so it meets that lane's
// soldiers and arrows) and glides to its height.
struct LaneGlide {
    static constexpr float kSpeed = 5;  // world units per second, across
    float target_y = 0;
    bool moving = false;

    // Starts the move to `lane`; false when that lane is not an active lane of the field.
    bool begin(platform::GameObject& enemy, const std::string& lane);
    void step(platform::GameObject& enemy, float dt);
};

// Its tall shield stops every friendly arrow that would hit it or an enemy of its lane up to
// `cover` behind it, while it stands. Blades and power-ups reach them as ever.
class arrow_shielder : public platform::BehaviourOf<arrow_shielder> {
  public:
    float cover = 3;  // world units behind it (away from the castle)

    bool covers(const platform::GameObject& enemy) const;
};

// Every `rate` seconds it restores `amount` health to each other enemy within `radius`, never
// above the health it came with.
class enemy_healer : public platform::BehaviourOf<enemy_healer> {
  public:
    float radius = 3.5f;
    int32_t amount = 2;
    float rate = 3;
    platform::ObjectRef glow;  // shown for a moment when it heals

    void update() override;
    // How many times it has healed someone.
    int32_t heals() const { return heals_; }

  private:
    float wait_ = 0;
    float glow_left_ = 0;
    int32_t heals_ = 0;
};

// Met by a soldier, it steps across to a neighbouring active lane instead of fighting, at most
// once every `cooldown` seconds; between steps it fights like any other.
class lane_changer : public platform::BehaviourOf<lane_changer> {
  public:
    float cooldown = 4;

    void update() override;
    // Steps across if it may; true when it did.
    bool try_step();
    int32_t steps() const { return steps_; }

  private:
    LaneGlide glide_;
    float wait_ = 0;
    bool go_up_ = false;  // turns taken between the lane above and the one below
    int32_t steps_ = 0;
};

// It fights nobody: it runs past every soldier for the castle.
class castle_raider : public platform::BehaviourOf<castle_raider> {};

// While a friendly archer stands anywhere on the field it walks past melee soldiers, moves
// lane by lane towards the nearest archer, and fights the archers it meets; with the archers
// gone it fights like any other, the soldier it is walking past included.
class archer_hunter : public platform::BehaviourOf<archer_hunter> {
  public:
    float step_every = 1.5f;  // seconds between two lane steps

    void update() override;
    // It walked into `soldier` and went on past it.
    void passed(platform::GameObject& soldier) { passing_ = &soldier; }

  private:
    void turn_on_passed_soldier();

    LaneGlide glide_;
    float wait_ = 0;
    platform::ObjectRef passing_;
};

// Whether a friendly arrow that reached `enemy` is stopped by a shield.
bool arrow_blocked(const platform::GameObject& enemy);
// Whether `enemy` goes on past `soldier` rather than fight it (a step across included).
bool passes_soldier(platform::GameObject& enemy, platform::GameObject& soldier);
// A lane's number ("3" is 3); 0 for a name that is not one.
int lane_number(const std::string& lane);
// Whether a friendly archer still stands on the field.
bool archer_standing(const platform::Scene& scene);

}  // namespace units
