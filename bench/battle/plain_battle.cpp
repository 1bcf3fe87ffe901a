/*
 * Simulates the crowd with flat arrays and index lists, as a yardstick for the full engine. Each
 * frame sorts every lane's enemies by x, lets enemies and then soldiers walk or attack, and
 * finally moves the arrows and applies their hits. Both attack steps and the arrow step find their
 * targets by binary search, which is why the sort comes first. Enemies are named by their index
 * into the parallel arrays, and the lane lists hold those indices rather than copies. The checksum
 * folds the final state into one number.
 */
#include "plain_battle.h"

#include <algorithm>

namespace bench {
namespace {

constexpr float kCastleX = -14;
constexpr float kFirstTileX = -12.5f;
constexpr float kTileStep = 2.2f;
// Enemies that reach the castle come back in here, and arrows are dropped ten units beyond it.
constexpr float kSpawnX = 17.2f;
constexpr float kWalkSpeed = 1.5f;
constexpr float kArrowSpeed = 10;
constexpr float kMeleeReach = 1.0f;  // an enemy swordsman fights what it touches
constexpr float kEnemyRate = 3;      // seconds between blows or shots
constexpr float kSoldierRate = 2.5f;
constexpr float kArcherReach = 32;
constexpr std::int32_t kHealth = 1000000;

}  // namespace

PlainBattle::PlainBattle(int enemies) : by_lane_(kLanes), soldiers_(kLanes) {
    const auto n = static_cast<size_t>(enemies);
    ex_.resize(n);
    espeed_.assign(n, kWalkSpeed);
    etimer_.assign(n, 0);
    ehealth_.assign(n, kHealth);
    elane_.resize(n);
    earcher_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Lane goes by i % 5 and kind by i % 2, so every lane gets both kinds in turn: lane 0
        // holds enemy 0, a swordsman, then enemy 5, an archer.
        elane_[i] = static_cast<std::uint8_t>(i % kLanes);
        earcher_[i] = static_cast<std::uint8_t>(i % 2);
        // Integer division makes ranks of five, one per lane, each 0.3 behind the last: enemy 12
        // is in rank 2 and starts at 17.2 + 0.6 = 17.8.
        ex_[i] = kSpawnX + static_cast<float>(i / kLanes) * 0.3f;
        by_lane_[elane_[i]].push_back(static_cast<std::int32_t>(i));
    }
    for (auto& lane : by_lane_) lane.reserve(n);
    lane_x_.reserve(n);
    // Tiles run from -12.5 to 5.1, with archers on places 0, 3 and 6. Pushing them in rising x
    // gives the order nearest_soldier_left searches, and since soldiers never move, it needs no
    // later sort.
    for (int lane = 0; lane < kLanes; ++lane)
        for (int t = 0; t < 9; ++t)
            soldiers_[static_cast<size_t>(lane)].push_back(
                {kFirstTileX + kTileStep * static_cast<float>(t), 0,
                 t % 3 == 0 ? kArcherReach : 1.8f, kHealth, t % 3 == 0});
    arrows_.reserve(n * 4 + 256);
    for (int lane = 0; lane < kLanes; ++lane) sort_lane(lane);
}

// Walkers keep their order almost always, so an insertion sort is linear in practice.
void PlainBattle::sort_lane(int lane) {
    auto& list = by_lane_[static_cast<size_t>(lane)];
    // Only a strictly larger x is shifted, so units level with each other keep their order. An
    // enemy sent back to the spawn sits at the front with a large x; each later one steps over it
    // once, so that case stays about linear too.
    for (size_t i = 1; i < list.size(); ++i) {
        const std::int32_t moving = list[i];
        size_t j = i;
        for (; j > 0 && ex_[static_cast<size_t>(list[j - 1])] > ex_[static_cast<size_t>(moving)];
             --j)
            list[j] = list[j - 1];
        list[j] = moving;
    }
}

int PlainBattle::nearest_soldier_left(int lane, float x) const {
    const auto& list = soldiers_[static_cast<size_t>(lane)];
    // Finds the first soldier beyond x and steps back one. With soldiers at -12.5, -10.3 and -8.1
    // and x = -9, the search stops at index 2 and the answer is 1. No soldier at or left of x
    // gives -1.
    auto it = std::upper_bound(list.begin(), list.end(), x,
                               [](float v, const Soldier& s) { return v < s.x; });
    return it == list.begin() ? -1 : static_cast<int>(it - list.begin()) - 1;
}

int PlainBattle::nearest_enemy_right(int lane, float x) const {
    const auto& list = by_lane_[static_cast<size_t>(lane)];
    // Relies on the order sort_lane made at the start of the frame. The result is the enemy's
    // index into the arrays, not its place in the lane list, or -1 when none stands at or right of
    // x.
    auto it = std::lower_bound(list.begin(), list.end(), x, [this](std::int32_t e, float v) {
        return ex_[static_cast<size_t>(e)] < v;
    });
    return it == list.end() ? -1 : *it;
}

void PlainBattle::enemies_act(float dt) {
    for (size_t i = 0; i < ex_.size(); ++i) {
        const int lane = elane_[i];
        const int s = nearest_soldier_left(lane, ex_[i]);
        // The pointer stays good for the whole step because the soldier lists never change size
        // after construction.
        Soldier* target =
            s < 0 ? nullptr : &soldiers_[static_cast<size_t>(lane)][static_cast<size_t>(s)];
        // An archer stops as soon as any soldier stands to its left, at whatever distance; a
        // swordsman walks on until the gap is at most 1.0.
        const bool engaged = target && (earcher_[i] || ex_[i] - target->x <= kMeleeReach);
        if (!engaged) {
            ex_[i] -= espeed_[i] * dt;
            if (ex_[i] < kCastleX) ex_[i] = kSpawnX;  // reached the castle: counted and back in
            continue;
        }
        // The timer runs only while engaged. It starts at 0, so the first attack comes on the
        // first engaged frame and the next about three seconds later.
        if ((etimer_[i] -= dt) > 0) continue;
        etimer_[i] = kEnemyRate;
        if (earcher_[i])
            arrows_.push_back({ex_[i], -kArrowSpeed, static_cast<std::uint8_t>(lane), 1});
        else
            target->health -= 1;
    }
}

void PlainBattle::soldiers_act(float dt) {
    for (int lane = 0; lane < kLanes; ++lane)
        for (Soldier& s : soldiers_[static_cast<size_t>(lane)]) {
            const int e = nearest_enemy_right(lane, s.x);
            // The nearest enemy decides alone: if it is out of reach, those behind it are too. The
            // timer then stands still, keeping what was left of the wait.
            if (e < 0 || ex_[static_cast<size_t>(e)] - s.x > s.reach) continue;
            if ((s.timer -= dt) > 0) continue;
            s.timer = kSoldierRate;
            if (s.archer)
                arrows_.push_back({s.x, kArrowSpeed, static_cast<std::uint8_t>(lane), 1});
            else
                ehealth_[static_cast<size_t>(e)] -= 1;
        }
}

void PlainBattle::arrows_fly(float dt) {
    for (size_t i = 0; i < arrows_.size();) {
        Arrow& a = arrows_[i];
        // The start of the step is kept so the hit test covers the whole stretch flown. At speed
        // 10 an arrow moves about 0.167 a frame, so one going from 3.0 to 3.167 hits an enemy at
        // 3.1 instead of jumping over it.
        const float from = a.x;
        a.x += a.speed * dt;
        bool hit = false;
        if (a.speed > 0) {
            const int e = nearest_enemy_right(a.lane, from);
            if (e >= 0 && ex_[static_cast<size_t>(e)] <= a.x) {
                ehealth_[static_cast<size_t>(e)] -= a.damage;
                hit = true;
            }
        } else {
            const int s = nearest_soldier_left(a.lane, from);
            if (s >= 0 && soldiers_[a.lane][static_cast<size_t>(s)].x >= a.x) {
                soldiers_[a.lane][static_cast<size_t>(s)].health -= a.damage;
                hit = true;
            }
        }
        if (hit || a.x < kCastleX || a.x > kSpawnX + 10) {
            hits_ += hit;
            // The last arrow takes the freed slot, so removal costs the same at any position. The
            // index is not advanced, because the arrow moved here has not flown yet this frame.
            a = arrows_.back();
            arrows_.pop_back();
        } else {
            ++i;
        }
    }
}

void PlainBattle::frame(float dt) {
    // Sorting must come before any search. Arrows fly last, so one shot this frame already makes
    // its first step in it.
    for (int lane = 0; lane < kLanes; ++lane) sort_lane(lane);
    enemies_act(dt);
    soldiers_act(dt);
    arrows_fly(dt);
}

std::int64_t PlainBattle::checksum() const {
    std::int64_t sum = hits_ + static_cast<std::int64_t>(arrows_.size());
    // Positions are cut to whole units before they are added.
    for (size_t i = 0; i < ex_.size(); ++i) sum += ehealth_[i] + static_cast<std::int64_t>(ex_[i]);
    for (const auto& lane : soldiers_)
        for (const Soldier& s : lane) sum += s.health;
    return sum;
}

}  // namespace bench
