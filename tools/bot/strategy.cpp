// The bot's strategies: from what the player sees, the next tap.
#include "strategy.h"

#include <algorithm>
#include <array>

namespace bot {

namespace {

constexpr float kCastleX = -14.6f;  // the castle's contact zones
constexpr float kColumnZeroX = -15.0f;
constexpr float kColumnWidth = 2.5f;
// What the fire and the volley do to each enemy they touch.
constexpr int kFireDamage = 30;
constexpr int kVolleyDamage = 10;
// The strong strategy's stocks kept for an enemy at an unheld castle. The payouts refill about
// five fires and one volley a level once the upgrades are bought, so a shot beyond these must
// do its whole harm.
constexpr int kFireReserve = 4;
constexpr int kVolleyReserve = 2;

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

// Enemies walk towards the castle and stop at the first soldier they touch: the lane is held
// while a melee soldier stands between its nearest enemy and the castle.
bool held(const LaneView& lane) {
    return !lane.enemies.empty() && lane.rear_melee_x < lane.enemies.front().x + 0.5f;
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

// The cheapest usable melee card.
std::optional<int> melee_card(const FieldView& view) {
    std::optional<int> pick;
    for (int k = 1; k < kRoster; ++k) {
        const SoldierCard& c = view.cards[static_cast<size_t>(k)];
        if (usable(c) && (!pick || c.cost < view.cards[static_cast<size_t>(*pick)].cost)) pick = k;
    }
    return pick;
}

// What a thinking strategy does differently.
struct Profile {
    float archer_weight;         // how much more an enemy archer presses its lane
    std::array<int, 5> tanks;    // melee cards to hold a lane with, best first
    int tank_count;              // how many of `tanks` it plays
    int max_archers;             // archers kept behind the line of a pressed lane (0: none)
    int archer_last_column;      // archers go on tiles 1 to this one
    bool set_up_before_enemies;  // places soldiers in open lanes before anything comes
    bool answers_archers;        // archers first where enemy archers come: they outrange them
    bool waits;                  // lets a far enemy come closer rather than play a weak card
    int front_column;            // the furthest tile forward a melee soldier is put on
};

constexpr Profile kMedium{1.0f, {1, 2, 3, 4, 5}, 5, 1, 3, true, false, false, 7};
constexpr Profile kStrong{2.0f, {5, 3, 2, 4, 1}, 5, 5, 3, false, true, true, kColumns};
// The narrow plans: the strong player's judgement, one card's means. An archers-only player
// fills a pressed lane with archers from the castle forward; a one-card player holds every lane
// with swordsmen.
constexpr Profile kArchersOnly{2.0f, {}, 0, kColumns, kColumns, false, true, false, kColumns};
constexpr int kOneMeleeCard = 1;  // the swordsman
constexpr Profile kOneMelee{2.0f, {kOneMeleeCard}, 1, 0, 3, false, false, false, kColumns};

const Profile& profile_of(Strategy s) {
    switch (s) {
        case Strategy::Medium:
            return kMedium;
        case Strategy::ArchersOnly:
            return kArchersOnly;
        case Strategy::OneMelee:
            return kOneMelee;
        case Strategy::Weak:
        case Strategy::Strong:
        case Strategy::NoPowerUps:
        case Strategy::NeverShop:
            break;
    }
    return kStrong;
}

Action place(int card, int lane, int column) {
    Action a;
    a.kind = Action::Kind::Place;
    a.card = card;
    a.lane = lane;
    a.column = column;
    return a;
}

std::optional<int> tank_card(const FieldView& view, const Profile& p) {
    for (int i = 0; i < p.tank_count; ++i)
        if (const int k = p.tanks[static_cast<size_t>(i)];
            usable(view.cards[static_cast<size_t>(k)]))
            return k;
    return std::nullopt;
}

// The strong strategy lets a far enemy come a little closer rather than meet it with the
// weakest soldier while a better card is about to be ready or affordable.
bool worth_waiting(const FieldView& view, const Profile& p, int card, const LaneView& v) {
    if (!p.waits || p.tank_count < 2) return false;
    if (p.tanks.front() == card || v.enemies.empty() || v.enemies.front().x < -4.0f) return false;
    const int better = p.tanks[1];
    const SoldierCard& c = view.cards[static_cast<size_t>(better)];
    return card != better && c.shown && view.cards[static_cast<size_t>(card)].cost < c.cost &&
           (view.iron + 15 >= c.cost || !c.ready);
}

// A lane's defence against its pressure: melee soldiers hold, archers wear enemies down.
float defence(const LaneView& v) {
    return 12.0f * static_cast<float>(melee_count(v)) + 8.0f * static_cast<float>(v.archers);
}

// A soldier only meets enemies in front of it: a melee soldier goes on the nearest free tile
// ahead of the enemy closest to the castle, up to the profile's front column. The further
// forward, the longer the archers behind it shoot before anything reaches them.
std::optional<int> tank_column(const LaneView& v, const Profile& p) {
    const int front = p.front_column;
    const int ahead =
        v.enemies.empty() ? front : std::min(front, column_at(v.enemies.front().x) - 1);
    return ahead >= 1 ? free_column(v, ahead, 1) : std::nullopt;
}

// Reinforces the lane whose enemies outweigh its defence the most: a melee soldier to hold it,
// then archers behind. Without any pressure the medium strategy sets up the open lanes.
Action defend(const FieldView& view, const Profile& p) {
    int lane = 0;
    float worst = 0;
    for (int l = 1; l <= kLanes; ++l) {
        const LaneView& v = view.lanes[static_cast<size_t>(l)];
        if (v.enemies.empty()) continue;
        const float deficit = pressure(v, p.archer_weight) - defence(v);
        if (deficit > worst) {
            lane = l;
            worst = deficit;
        }
    }
    const SoldierCard& archer = view.cards[kArcher];
    const auto archer_column = [&](const LaneView& v) {
        return p.max_archers > 0 && usable(archer) ? free_column(v, 1, p.archer_last_column)
                                                   : std::nullopt;
    };
    if (lane != 0) {
        const LaneView& v = view.lanes[static_cast<size_t>(lane)];
        if (p.answers_archers && has_enemy_archer(v) && v.archers < p.max_archers)
            if (auto c = archer_column(v)) return place(kArcher, lane, *c);
        if (!held(v))
            if (auto k = tank_card(view, p); k && !worth_waiting(view, p, *k, v))
                if (auto c = tank_column(v, p)) return place(*k, lane, *c);
        if (v.archers < p.max_archers)
            if (auto c = archer_column(v)) return place(kArcher, lane, *c);
        if (melee_count(v) < 2)
            if (auto k = tank_card(view, p))
                if (auto c = tank_column(v, p)) return place(*k, lane, *c);
        return {};
    }
    if (!p.set_up_before_enemies) return {};
    for (int l = 1; l <= kLanes; ++l) {
        const LaneView& v = view.lanes[static_cast<size_t>(l)];
        if (v.active && melee_count(v) == 0)
            if (auto k = melee_card(view))
                if (auto c = free_column(v, 6, 4)) return place(*k, l, *c);
    }
    for (int l = 1; l <= kLanes; ++l) {
        const LaneView& v = view.lanes[static_cast<size_t>(l)];
        if (v.active && v.archers == 0)
            if (auto c = archer_column(v)) return place(kArcher, l, *c);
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
        case Strategy::ArchersOnly:
            return "archers-only";
        case Strategy::OneMelee:
            return "one-melee";
        case Strategy::NoPowerUps:
            return "no-power-ups";
        case Strategy::NeverShop:
            return "never-shop";
    }
    return "?";
}

StrategyTraits strategy_traits(Strategy s) {
    StrategyTraits t;
    t.power_ups = s != Strategy::Weak && s != Strategy::NoPowerUps;
    t.shops = s != Strategy::NeverShop;
    t.war_chest_reserve = t.shops ? kCoinReserve : 0;
    return t;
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
    if (auto a = war_chest(view)) return *a;
    switch (strategy_) {
        case Strategy::Weak:
            return weak(view);
        case Strategy::Medium:
            return medium(view);
        case Strategy::Strong:
            return strong(view);
        case Strategy::ArchersOnly:
        case Strategy::OneMelee:
        case Strategy::NoPowerUps:
        case Strategy::NeverShop:
            return narrow(view);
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

// The cheapest soldier, front-first, lane after lane; pickups only when idle; no power-ups.
Action Planner::weak(const FieldView& view) {
    std::optional<int> cheapest;
    for (int k = 0; k < kRoster; ++k) {
        const SoldierCard& c = view.cards[static_cast<size_t>(k)];
        if (c.shown && (!cheapest || c.cost < view.cards[static_cast<size_t>(*cheapest)].cost))
            cheapest = k;
    }
    if (cheapest && usable(view.cards[static_cast<size_t>(*cheapest)])) {
        const int lane = next_open_lane(view);
        if (auto c = free_column(view.lanes[static_cast<size_t>(lane)], kColumns, 1))
            return place(*cheapest, lane, *c);
    }
    // A casual player: a pickup catches its eye only while there is nothing to place, and then
    // on one look in two.
    if (!view.pickups.empty() && draw() % 2 == 0) {
        Action a;
        a.kind = Action::Kind::Pickup;
        a.point = view.pickups.front();
        return a;
    }
    return {};
}

Action Planner::medium(const FieldView& view) {
    if (!view.pickups.empty()) {
        Action a;
        a.kind = Action::Kind::Pickup;
        a.point = view.pickups.front();
        return a;
    }
    if (auto a = power_up(view, false)) return *a;
    return defend(view, kMedium);
}

Action Planner::strong(const FieldView& view) {
    if (!view.pickups.empty()) {
        Action a;
        a.kind = Action::Kind::Pickup;
        a.point = view.pickups.front();
        return a;
    }
    if (auto a = power_up(view, true)) return *a;
    return defend(view, kStrong);
}

Action Planner::narrow(const FieldView& view) {
    if (!view.pickups.empty()) {
        Action a;
        a.kind = Action::Kind::Pickup;
        a.point = view.pickups.front();
        return a;
    }
    if (strategy_traits(strategy_).power_ups)
        if (auto a = power_up(view, true)) return *a;
    return defend(view, profile_of(strategy_));
}

bool Planner::plays_card(int card) const {
    switch (strategy_) {
        case Strategy::ArchersOnly:
            return card == kArcher;
        case Strategy::OneMelee:
            return card == kOneMeleeCard;
        case Strategy::Weak:
        case Strategy::Medium:
        case Strategy::Strong:
        case Strategy::NoPowerUps:
        case Strategy::NeverShop:
            break;
    }
    return true;
}

// A player reaches for the war chest when the soldiers it would place are ready but wait for
// iron while enemies walk a lane nobody holds, and only with the coins above its reserve.
std::optional<Action> Planner::war_chest(const FieldView& view) {
    const WarChestCard& chest = view.chest;
    if (!chest.ready || chest.wallet - chest.price < strategy_traits(strategy_).war_chest_reserve)
        return std::nullopt;
    bool waiting_for_iron = false;
    for (int k = 0; k < kRoster; ++k) {
        const SoldierCard& c = view.cards[static_cast<size_t>(k)];
        if (!plays_card(k) || !c.shown || !c.ready) continue;
        if (c.affordable) return std::nullopt;
        waiting_for_iron = true;
    }
    const bool pressed =
        std::any_of(view.lanes.begin() + 1, view.lanes.end(),
                    [](const LaneView& l) { return !l.enemies.empty() && !held(l); });
    if (!waiting_for_iron || !pressed) return std::nullopt;
    Action a;
    a.kind = Action::Kind::WarChest;
    return a;
}

// Fire (or, for the strong strategy, the volley while the fire recharges) at an enemy near an
// undefended castle; the horse when the field is full and the castle about to fall; and fire
// and the volley where enemies stand close together, from what is left above a reserve. The
// medium strategy only fires at an enemy near an undefended castle.
std::optional<Action> Planner::power_up(const FieldView& view, bool all) {
    auto fire_at = [](PowerUp which, int lane, float x) {
        Action a;
        a.kind = Action::Kind::PowerUp;
        a.card = static_cast<int>(which);
        a.lane = lane;
        a.column = column_at(x);
        return a;
    };
    auto ready = [&](PowerUp which) {
        const PowerUpCard& c = view.powers[static_cast<size_t>(which)];
        return c.shown && c.ready;
    };
    // The harm a blow of `damage` does to the enemies within one tile from `from`.
    auto harm = [](const LaneView& v, const EnemySeen& from, int damage) {
        int sum = 0;
        for (const EnemySeen& o : v.enemies)
            if (o.x >= from.x && o.x - from.x < kColumnWidth * 0.8f)
                sum += std::min(std::max(o.health, 0), damage);
        return sum;
    };
    struct Target {
        int lane = 0;
        float x = 0;
        int harm = 0;
    };
    Target fire, volley;
    int on_field = 0;
    bool castle_threatened = false;
    for (int l = 1; l <= kLanes; ++l) {
        const LaneView& v = view.lanes[static_cast<size_t>(l)];
        on_field += static_cast<int>(v.enemies.size());
        if (v.enemies.empty()) continue;
        const EnemySeen& first = v.enemies.front();
        if (first.x - kCastleX < 6.0f && !held(v)) {
            castle_threatened = true;
            if (ready(PowerUp::Fire)) return fire_at(PowerUp::Fire, l, first.x);
            if (all && ready(PowerUp::Volley)) return fire_at(PowerUp::Volley, l, first.x);
        }
        for (const EnemySeen& e : v.enemies) {
            if (const int h = harm(v, e, kFireDamage); h > fire.harm) fire = {l, e.x, h};
            if (const int h = harm(v, e, kVolleyDamage); h > volley.harm) volley = {l, e.x, h};
        }
    }
    if (!all) return std::nullopt;
    // Stocks carry over from level to level: beyond the reserve, only a shot at its full harm.
    auto worth = [&](PowerUp which, const Target& t, int damage, int reserve) {
        return ready(which) && view.powers[static_cast<size_t>(which)].stock > reserve &&
               t.harm >= damage;
    };
    // The horse sweeps every lane, and the shop sells it late: it is kept for emergencies.
    if (ready(PowerUp::Horse) && view.castle <= 3 && castle_threatened && on_field >= 3)
        return fire_at(PowerUp::Horse, 3, 0);
    if (worth(PowerUp::Fire, fire, kFireDamage, kFireReserve))
        return fire_at(PowerUp::Fire, fire.lane, fire.x);
    if (worth(PowerUp::Volley, volley, kVolleyDamage, kVolleyReserve))
        return fire_at(PowerUp::Volley, volley.lane, volley.x);
    return std::nullopt;
}

}  // namespace bot
