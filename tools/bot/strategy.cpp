#include "strategy.h"

#include <algorithm>

namespace bot {

namespace {

constexpr float kCastleX = -14.6f;  // the castle's contact zones
constexpr float kColumnZeroX = -15.0f;
constexpr float kColumnWidth = 2.5f;

int column_at(float x) {
    return std::clamp(static_cast<int>((x - kColumnZeroX) / kColumnWidth + 0.5f), 1, kColumns);
}

bool usable(const SoldierCard& c) {
    return c.shown && c.affordable && c.ready;
}

// How hard a lane is pressed: its enemies' health, archers counting more, nearer ones more.
float pressure(const LaneView& lane, float archer_weight) {
    float sum = 0;
    for (const EnemySeen& e : lane.enemies) {
        const float nearness = 1.0f + std::max(0.0f, 10.0f - (e.x - kCastleX)) / 10.0f;
        sum += static_cast<float>(std::max(e.health, 1)) * (e.archer ? archer_weight : 1.0f) *
               nearness;
    }
    return sum;
}

int melee_count(const LaneView& lane) {
    return lane.soldiers - lane.archers;
}

bool has_enemy_archer(const LaneView& lane) {
    return std::any_of(lane.enemies.begin(), lane.enemies.end(),
                       [](const EnemySeen& e) { return e.archer; });
}

std::optional<int> free_column(const LaneView& lane, int from, int to) {
    const int step = from <= to ? 1 : -1;
    for (int c = from; c != to + step; c += step)
        if (lane.free[static_cast<size_t>(c)]) return c;
    return std::nullopt;
}

// The melee card to play: the cheapest usable one, or the dearest when `best`.
std::optional<int> melee_card(const FieldView& view, bool best) {
    std::optional<int> pick;
    for (int k = 1; k < kRoster; ++k) {
        const SoldierCard& c = view.cards[static_cast<size_t>(k)];
        if (!usable(c)) continue;
        if (!pick || (best ? c.cost > view.cards[static_cast<size_t>(*pick)].cost
                           : c.cost < view.cards[static_cast<size_t>(*pick)].cost))
            pick = k;
    }
    return pick;
}

// What a thinking strategy does differently.
struct Profile {
    float archer_weight;     // how much more an enemy archer presses its lane
    bool best_melee;         // play the dearest melee card it can, not the cheapest
    int archers_per_lane;    // archers kept behind the line of an open lane
    int melee_before_enemy;  // melee soldiers set up in an open lane before anything comes
};

constexpr Profile kMedium{1.0f, false, 1, 1};
constexpr Profile kStrong{2.0f, true, 2, 1};

Action place(int card, int lane, int column) {
    Action a;
    a.kind = Action::Kind::Place;
    a.card = card;
    a.lane = lane;
    a.column = column;
    return a;
}

// Reinforces the lane that is pressed hardest for its defence; between attacks sets up every
// open lane: melee in the middle of the field, archers by the castle.
Action defend(const FieldView& view, const Profile& p) {
    int lane = 0;
    float worst = 0;
    for (int l = 1; l <= kLanes; ++l) {
        const LaneView& v = view.lanes[static_cast<size_t>(l)];
        if (!v.active && v.enemies.empty()) continue;
        const float need = pressure(v, p.archer_weight) -
                           6.0f * static_cast<float>(melee_count(v)) -
                           4.0f * static_cast<float>(v.archers);
        if (!v.enemies.empty() && (lane == 0 || need > worst)) {
            lane = l;
            worst = need;
        }
    }
    const SoldierCard& archer = view.cards[kArcher];
    if (lane != 0 && worst > 0) {
        const LaneView& v = view.lanes[static_cast<size_t>(lane)];
        if (has_enemy_archer(v) && v.archers < p.archers_per_lane && usable(archer))
            if (auto c = free_column(v, 1, 3)) return place(kArcher, lane, *c);
        if (auto k = melee_card(view, p.best_melee)) {
            // In front of the enemy nearest the castle's line, never behind the archers.
            const int limit = v.enemies.empty() ? 7 : std::max(4, column_at(v.enemies[0].x) - 1);
            if (auto c = free_column(v, std::min(limit, 7), 4)) return place(*k, lane, *c);
            if (auto c = free_column(v, 8, 9)) return place(*k, lane, *c);
        }
        if (v.archers < p.archers_per_lane + 1 && usable(archer))
            if (auto c = free_column(v, 1, 3)) return place(kArcher, lane, *c);
    }
    // Nothing pressing: set up the open lanes.
    for (int l = 1; l <= kLanes; ++l) {
        const LaneView& v = view.lanes[static_cast<size_t>(l)];
        if (!v.active) continue;
        if (melee_count(v) < p.melee_before_enemy)
            if (auto k = melee_card(view, false))
                if (auto c = free_column(v, 6, 4)) return place(*k, l, *c);
    }
    for (int l = 1; l <= kLanes; ++l) {
        const LaneView& v = view.lanes[static_cast<size_t>(l)];
        if (v.active && v.archers < p.archers_per_lane && usable(archer))
            if (auto c = free_column(v, 1, 3)) return place(kArcher, l, *c);
    }
    return {};
}

}  // namespace

std::string_view strategy_name(Strategy s) {
    switch (s) {
        case Strategy::Weak:
            return "weak";
        case Strategy::Medium:
            return "medium";
        case Strategy::Strong:
            return "strong";
    }
    return "?";
}

std::optional<Strategy> strategy_from_name(std::string_view name) {
    for (Strategy s : kStrategies)
        if (strategy_name(s) == name) return s;
    return std::nullopt;
}

uint64_t Planner::draw() {
    // xorshift64*: small, and the same sequence on every machine.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ull;
}

Action Planner::next(const FieldView& view) {
    if (view.phase != Phase::Fighting) return {};
    switch (strategy_) {
        case Strategy::Weak:
            return weak(view);
        case Strategy::Medium:
            return medium(view);
        case Strategy::Strong:
            return strong(view);
    }
    return {};
}

int Planner::next_open_lane(const FieldView& view) {
    for (int tries = 0; tries < kLanes; ++tries) {
        const int lane = 1 + (turn_++ % kLanes);
        if (view.lanes[static_cast<size_t>(lane)].active) return lane;
    }
    return 1 + static_cast<int>(draw() % kLanes);
}

// The cheapest soldier, front-first, lane after lane; no pickups, no power-ups.
Action Planner::weak(const FieldView& view) {
    std::optional<int> cheapest;
    for (int k = 0; k < kRoster; ++k) {
        const SoldierCard& c = view.cards[static_cast<size_t>(k)];
        if (c.shown && (!cheapest || c.cost < view.cards[static_cast<size_t>(*cheapest)].cost))
            cheapest = k;
    }
    if (!cheapest || !usable(view.cards[static_cast<size_t>(*cheapest)])) return {};
    const int lane = next_open_lane(view);
    if (auto c = free_column(view.lanes[static_cast<size_t>(lane)], kColumns, 1))
        return place(*cheapest, lane, *c);
    return {};
}

Action Planner::medium(const FieldView& view) {
    if (!view.pickups.empty()) {
        Action a;
        a.kind = Action::Kind::Pickup;
        a.point = view.pickups.front();
        return a;
    }
    return defend(view, kMedium);
}

Action Planner::strong(const FieldView& view) {
    if (!view.pickups.empty()) {
        Action a;
        a.kind = Action::Kind::Pickup;
        a.point = view.pickups.front();
        return a;
    }
    if (auto a = power_up(view)) return *a;
    return defend(view, kStrong);
}

// Fire where a knot of enemies or archers stands, the volley on the lane pressed hardest, the
// horse only when the castle is about to fall.
std::optional<Action> Planner::power_up(const FieldView& view) {
    auto fire_at = [](PowerUp which, int lane, float x) {
        Action a;
        a.kind = Action::Kind::PowerUp;
        a.card = static_cast<int>(which);
        a.lane = lane;
        a.column = column_at(x);
        return a;
    };
    int best_lane = 0;
    float best = 0;
    for (int l = 1; l <= kLanes; ++l) {
        const LaneView& v = view.lanes[static_cast<size_t>(l)];
        const float p = pressure(v, 2.0f) - 6.0f * static_cast<float>(v.soldiers);
        if (!v.enemies.empty() && p > best) {
            best = p;
            best_lane = l;
        }
    }
    if (best_lane == 0) return std::nullopt;
    const LaneView& v = view.lanes[static_cast<size_t>(best_lane)];
    const EnemySeen& first = v.enemies.front();
    const bool near_castle = first.x - kCastleX < 7.0f;
    const auto& powers = view.powers;
    if (powers[2].ready && powers[2].shown && view.castle <= 2 && near_castle)
        return fire_at(PowerUp::Horse, best_lane, first.x);
    const int knot =
        static_cast<int>(std::count_if(v.enemies.begin(), v.enemies.end(), [&](const EnemySeen& e) {
            return e.x - first.x < kColumnWidth;
        }));
    if (powers[0].ready && powers[0].shown && (knot >= 3 || (near_castle && v.soldiers == 0)))
        return fire_at(PowerUp::Fire, best_lane, first.x);
    if (powers[1].ready && powers[1].shown && (knot >= 2 && has_enemy_archer(v)))
        return fire_at(PowerUp::Volley, best_lane, first.x);
    return std::nullopt;
}

}  // namespace bot
