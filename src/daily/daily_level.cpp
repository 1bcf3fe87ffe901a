// Making the level of the day from the date with the campaign's difficulty model.
#include "daily/daily_level.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

#include "progress/keys.h"

namespace daily {

namespace {

// A small random source of our own: the standard distributions differ between libraries.
class DayRandom {
  public:
    explicit DayRandom(uint64_t seed) : state_(seed) {}
    // SplitMix64: the state steps by a fixed odd constant, so it passes through all 2^64 values
    // before repeating, and the lines below only mix the bits of a copy. Unsigned arithmetic wraps
    // by definition, which gives the same sequence on each platform.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }

  private:
    uint64_t state_;
};

// e^x for x <= 0 by halving and a Taylor series, in basic operations only.
double model_exp(double x) {
    // Halving brings x into -0.5 to 0, where the series settles quickly, and each halving is
    // undone by one squaring, as e^x = (e^(x/2))^2. For x = -0.8: one halving to -0.4, a sum of
    // about 0.6703, squared to about 0.4493.
    int halvings = 0;
    while (x < -0.5) {
        x /= 2;
        ++halvings;
    }
    double term = 1;
    double sum = 1;
    for (int k = 1; k < 20; ++k) {
        term = term * x / k;
        sum += term;
    }
    for (int i = 0; i < halvings; ++i) sum *= sum;
    return sum;
}

// Climbs from 0 at level 1 towards 1, fast at first; a larger scale climbs more slowly. Level 21
// with scale 20 gives 1 - e^-1, about 0.632.
double saturate(int32_t level, double scale) {
    return 1 - model_exp(-(level - 1) / scale);
}

// The cast cuts towards zero, so the half is added to the size of the number and the sign put
// back: 2.5 gives 3 and -2.5 gives -3.
int32_t round_half_up(double v) {
    return static_cast<int32_t>(v < 0 ? -static_cast<int64_t>(-v + 0.5)
                                      : static_cast<int64_t>(v + 0.5));
}

// The campaign's enemy kinds (tools/campaign/make_levels.py): base values at level 1 and the
// level that first shows them; `heft` is (health / a swordsman's) ^ 0.7, written out.
struct Kind {
    std::string_view name;
    std::string_view label;
    int health;
    double speed;
    int damage;
    int iron;
    int first;
    bool ranged;
    double budget_weight;  // share of the budget one enemy takes beyond its health
    // Widens the gap between spawns in make_level. The spearman's is (6 / 4) ^ 0.7 = 1.3282;
    // nothing computes it, so a changed health needs it worked out again.
    double heft;
};

// The order of the rows matters: wave_kinds weighs a kind by its place, make_level takes row 0 as
// the swordsman its budget is counted in, and kCaptain is an index into the table.
constexpr std::array<Kind, 9> kKinds{{
    {"enemy_sword", "شمشیرزن", 4, 0.80, 1, 12, 1, false, 1.0, 1.0},
    {"enemy_spear", "نیزه‌دار", 6, 0.73, 2, 14, 3, false, 1.0, 1.3282},
    {"enemy_archer", "کماندار", 4, 0.97, 1, 14, 5, true, 2.0, 1.0},
    {"enemy_axe", "تبرزن", 13, 0.68, 4, 20, 8, false, 1.3, 2.282},
    {"enemy_captain", "سردار", 26, 0.90, 4, 30, 20, false, 1.0, 3.7071},
    {"enemy_runner", "یورشگر", 3, 1.35, 1, 10, 24, false, 1.0, 0.8176},
    {"enemy_shield", "سپردار", 12, 0.58, 1, 18, 44, false, 1.0, 2.1577},
    {"enemy_longbow", "کمان‌کش", 5, 0.85, 3, 18, 64, true, 2.0, 1.1691},
    {"enemy_brute", "گرزدار", 24, 0.52, 5, 28, 84, false, 1.3, 3.5051},
}};
// wave_kinds leaves this row out of the draw; make_level adds it once, as the last wave.
constexpr size_t kCaptain = 4;

// The day's curve follows a campaign level of the first three chapters, past the tenth.
constexpr int32_t kFirstModelLevel = 12;
// The draw adds 0 to 48, so model levels run from 12 to 60.
constexpr int32_t kModelLevels = 49;

// The first three multiply a Kind's base values. spawn_time / interval is the number of swordsmen
// the day's budget is worth.
struct Curve {
    double health, damage, speed, interval, spawn_time;
};

Curve curve_of(int32_t level) {
    // Runs from 0 to 1 over twenty levels and then falls back: level 20 gives 1, level 21 gives 0.
    // It adds at most 8% health.
    const double ramp = ((level - 1) % 20) / 19.0;
    return {(1 + 1.8 * saturate(level, 50)) * (1 + 0.08 * ramp), 1 + 1.0 * saturate(level, 70),
            1 + 0.25 * saturate(level, 90), std::max(2.0, 7.0 - 4.8 * saturate(level, 20)),
            40 + 120 * saturate(level, 90)};
}

std::vector<size_t> wave_kinds(int32_t level, DayRandom& rng, size_t waves) {
    std::vector<size_t> kinds;
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (i != kCaptain && kKinds[i].first <= level) kinds.push_back(i);
    // The n-th kind on offer has weight n, so the total is 1 + 2 + ... + n. Model level 12 offers
    // four kinds, with a total of 10.
    uint32_t total = 0;
    for (size_t i = 0; i < kinds.size(); ++i) total += static_cast<uint32_t>(i + 1);
    // The tries are capped so that the loop ends whatever is drawn; waves still missing are then
    // filled with row 0, the swordsman.
    std::vector<size_t> out;
    // Newer kinds weigh more; never one kind twice in a row; shooters at most twice, never
    // back to back and never first (with nobody in front they pick off the first soldiers).
    for (int tries = 0; out.size() < waves && tries < 1000; ++tries) {
        uint32_t draw = rng.below(total);
        size_t pick = kinds.back();
        // Walks the weights until the draw falls inside one. With four kinds, a draw of 4 passes
        // the first (3 left) and the second (1 left) and lands on the third.
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (draw < i + 1) {
                pick = kinds[i];
                break;
            }
            draw -= static_cast<uint32_t>(i + 1);
        }
        // A refused pick has still used up a number, so a change to these rules also shifts what
        // is drawn after the waves, the store values included.
        if (!out.empty() && pick == out.back()) continue;
        const auto shooters =
            std::count_if(out.begin(), out.end(), [](size_t k) { return kKinds[k].ranged; });
        if (kKinds[pick].ranged && (out.empty() || kKinds[out.back()].ranged || shooters >= 2))
            continue;
        out.push_back(pick);
    }
    while (out.size() < waves) out.push_back(0);
    return out;
}

units::WaveSpec wave_of(const Kind& k, size_t index, int32_t count, const Curve& c) {
    units::WaveSpec w;
    w.name_ = "موج " + std::to_string(index) + ": " + std::string(k.label);
    w.kind = std::string(k.name);
    w.Iron_After_Die = k.iron;
    w.Health = std::max(1, round_half_up(k.health * c.health));
    // Speed is kept to two decimals: 0.73 * 1.05 = 0.7665 becomes 0.77.
    w.speed = static_cast<float>(round_half_up(k.speed * c.speed * 100) / 100.0);
    w.PowerDamage = std::max(1, round_half_up(k.damage * c.damage));
    w.Number_to_Create = count;
    return w;
}

// Turns the curve into a budget of enemy health, shares it out over the waves, adds the captain,
// and last sets one spawn gap for each wave.
units::LevelFile make_level(int32_t model_level, DayRandom& rng) {
    const Curve c = curve_of(model_level);
    const double swordsmen = c.spawn_time / c.interval;
    const double budget = swordsmen * kKinds[0].health * c.health;
    // The smallest of three limits. At model level 21 the budget is worth about 16 swordsmen, so
    // the limits are 2 + 20 / 12 = 3, 7 and 16 / 4 = 4, which gives 3 waves.
    const size_t waves = static_cast<size_t>(std::min<int32_t>(
        {2 + (model_level - 1) / 12, 7, std::max(2, round_half_up(swordsmen) / 4)}));
    const std::vector<size_t> kinds = wave_kinds(model_level, rng, waves);
    // Each wave gets a quarter share more than the one before: three waves take 1 + 1.25 + 1.5 =
    // 3.75 shares.
    double shares = 0;
    for (size_t i = 0; i < waves; ++i) shares += 1 + 0.25 * static_cast<double>(i);

    units::LevelFile level;
    level.level = model_level;
    level.Start_Fight_Time = 6;
    level.active_lanes = {"1", "2", "3", "4", "5"};
    // Reaches its cap of 200 at model level 21.
    level.battle.getIrons_user = std::min(100 + 5 * (model_level - 1), 200);
    int32_t total = 0;
    for (size_t i = 0; i < waves; ++i) {
        const Kind& k = kKinds[kinds[i]];
        // Uses the same rounded health as wave_of, so the count fits the enemies as built. At
        // model level 21 a budget of about 102.7 gives a first wave of swordsmen 102.7 / 3.75 / 6
        // = 4.6, rounded to 5.
        const double each = std::max(1, round_half_up(k.health * c.health)) * k.budget_weight;
        const double share = 1 + 0.25 * static_cast<double>(i);
        const int32_t count = std::max(1, round_half_up(budget * share / shares / each));
        level.enemy.push_back(wave_of(k, i + 1, count, c));
        total += count;
    }
    // At least six enemies come before the captain, the shortfall joining the last ordinary wave.
    // This must run before the captain is added, or back() would be the captain's wave.
    level.enemy.back().Number_to_Create += std::max(0, 6 - total);
    // Every day ends with a captain.
    level.enemy.push_back(wave_of(kKinds[kCaptain], level.enemy.size() + 1, 1, c));
    // Heavier kinds come further apart; then all are stretched alike over the spawn time.
    double took = 0;
    for (size_t i = 0; i < level.enemy.size(); ++i) {
        // The captain's wave is in level.enemy but not in kinds, which ends at index waves - 1.
        const Kind& k = i < waves ? kKinds[kinds[i]] : kKinds[kCaptain];
        // Held between 2 and three intervals. At model level 21 the captain is fourth: (3.97 -
        // 0.6) * 3.7071 is about 12.5, cut to 11.9.
        const double gap = std::min(
            std::max(2.0, (c.interval - 0.2 * static_cast<double>(i)) * k.heft), 3 * c.interval);
        level.wavs.push_back(static_cast<float>(gap));
        took += gap * level.enemy[i].Number_to_Create;
    }
    // Gaps are only ever lengthened: 50 taken out of 64 stretches them by 1.28, while 80 leaves
    // them as they are. took is above zero, since each gap is at least 2 and each count at least
    // 1.
    const double stretch = std::max(1.0, c.spawn_time / took);
    for (float& gap : level.wavs)
        gap = static_cast<float>(round_half_up(gap * stretch * 100) / 100.0);
    return level;
}

// The day's fixed upgrades: every soldier type at one shop level, the same castle, smith and
// stocks for everyone.
std::vector<std::pair<std::string, int32_t>> store_values_of(DayRandom& rng) {
    std::vector<std::pair<std::string, int32_t>> values;
    // One draw serves all the soldier types, so attack and level rise together.
    const int32_t upgrade = static_cast<int32_t>(rng.below(3));  // shop levels 1 to 3
    for (const progress::SoldierKeys& s : progress::kSoldiers) {
        values.emplace_back(std::string(s.attack), s.attack_first_value + upgrade);
        values.emplace_back(std::string(s.level), 1 + upgrade);
    }
    values.emplace_back(std::string(progress::kCastleHealth),
                        5 + static_cast<int32_t>(rng.below(3)));
    values.emplace_back(std::string(progress::kSmithDelivery),
                        1 + static_cast<int32_t>(rng.below(2)));
    values.emplace_back(std::string(progress::kFireStock), 2 + static_cast<int32_t>(rng.below(3)));
    values.emplace_back(std::string(progress::kArrowStock), 1 + static_cast<int32_t>(rng.below(2)));
    values.emplace_back(std::string(progress::kHorseStock), 1);
    values.emplace_back(std::string(progress::kMusic), 1);
    values.emplace_back(std::string(progress::kVoices), 1);
    return values;
}

}  // namespace

Challenge challenge_of(int32_t day) {
    Challenge c;
    c.day = day;
    // Going through uint32_t keeps a negative day from filling the upper half of the number with
    // ones.
    DayRandom rng(0xD5A1'7C0D'E000'0000ull ^ static_cast<uint64_t>(static_cast<uint32_t>(day)));
    // One source feeds everything in turn: seed, model level, waves, store values. Moving, adding
    // or dropping a draw changes all that follows it for the same date.
    c.seed = rng.next();
    c.model_level = kFirstModelLevel + static_cast<int32_t>(rng.below(kModelLevels));
    c.level = make_level(c.model_level, rng);
    c.store_values = store_values_of(rng);
    return c;
}

std::string level_json(const units::LevelFile& level) {
    nlohmann::json enemy = nlohmann::json::array();
    for (const units::WaveSpec& w : level.enemy)
        enemy.push_back({{"name_", w.name_},
                         {"kind", w.kind},
                         {"Iron_After_Die", w.Iron_After_Die},
                         {"Health", w.Health},
                         {"speed", w.speed},
                         {"PowerDamage", w.PowerDamage},
                         {"Number_to_Create", w.Number_to_Create}});
    // wavs and enemy run side by side, one gap for each wave. nlohmann::json sorts object keys by
    // name, so the order written here does not reach the text.
    const nlohmann::json doc{{"level", level.level},
                             {"Start_Fight_Time", level.Start_Fight_Time},
                             {"wavs", level.wavs},
                             {"SumSoldiers", level.SumSoldiers},
                             {"active_lanes", level.active_lanes},
                             {"battle",
                              {{"getIrons_user", level.battle.getIrons_user},
                               {"Health_Castle", level.battle.Health_Castle},
                               {"Showtutorial", false},
                               {"Description", nlohmann::json::array()}}},
                             {"enemy", enemy}};
    return doc.dump(1);
}

}  // namespace daily
