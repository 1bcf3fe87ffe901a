// The same battle as CrowdedBattle written as a plain loop over arrays, the floor the game's
// frame is measured against: lanes as small integers, per-lane lists sorted by x, the nearest
// unit in a lane by binary search, engagement, attack timers, arrows and damage. No scene, no
// physics, no allocation after set-up.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

class PlainBattle {
  public:
    // Nine soldiers on every lane (every third an archer) and `enemies` enemies, half of them
    // archers, walking in from the right; every unit has a million health.
    explicit PlainBattle(int enemies);
    void frame(float dt = 1.0f / 60.0f);
    // Something that depends on the whole state, so no work can be left out.
    [[nodiscard]] std::int64_t checksum() const;

  private:
    static constexpr int kLanes = 5;
    struct Arrow {
        float x;
        float speed;  // + towards the enemies, - towards the soldiers
        std::uint8_t lane;
        std::int32_t damage;
    };
    void sort_lane(int lane);
    void enemies_act(float dt);
    void soldiers_act(float dt);
    void arrows_fly(float dt);
    // Index into the lane's sorted list of the first unit at or left of x / right of x.
    int nearest_soldier_left(int lane, float x) const;
    int nearest_enemy_right(int lane, float x) const;

    // Enemies: structure of arrays.
    std::vector<float> ex_, espeed_, etimer_;
    std::vector<std::int32_t> ehealth_;
    std::vector<std::uint8_t> elane_, earcher_;
    std::vector<std::vector<std::int32_t>> by_lane_;  // enemy indices sorted by x
    std::vector<float> lane_x_;                       // scratch: x of by_lane_[lane], in order
    // Soldiers: fixed per lane, sorted by x.
    struct Soldier {
        float x;
        float timer;
        float reach;
        std::int32_t health;
        bool archer;
    };
    std::vector<std::vector<Soldier>> soldiers_;
    std::vector<Arrow> arrows_;
    std::int64_t hits_ = 0;
};

}  // namespace bench
