// The bot's strategies: given what the player sees, the next tap to make. Each strategy is a
// small set of rules; the bot (battle_bot.h) turns the chosen action into real taps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "field_view.h"

namespace bot {

// Weak, medium and strong are three skills of a mixed player. The others are narrow plans, the
// strong player's rules held to one habit, that the campaign should stop somewhere: archers only,
// one melee card only (the swordsman), never a power-up, never the shop.
enum class Strategy { Weak, Medium, Strong, ArchersOnly, OneMelee, NoPowerUps, NeverShop };

inline constexpr std::array<Strategy, 7> kStrategies{
    Strategy::Weak,     Strategy::Medium,     Strategy::Strong,   Strategy::ArchersOnly,
    Strategy::OneMelee, Strategy::NoPowerUps, Strategy::NeverShop};

// The coins a strategy that shops keeps back for its next upgrades: the exchange and the war
// chest spend only what is above them.
inline constexpr int kCoinReserve = 600;

// What a strategy may do at all, beside how well it plays.
struct StrategyTraits {
    bool power_ups = true;  // fires power-ups in battle
    bool shops = true;      // visits the shop between battles
    // The war chest buys iron only with the coins above these: a strategy that shops keeps what
    // its next upgrades ask (the exchange's reserve).
    int war_chest_reserve = 0;
};
StrategyTraits strategy_traits(Strategy s);

std::string_view strategy_name(Strategy s);
std::optional<Strategy> strategy_from_name(std::string_view name);

struct Action {
    enum class Kind { Wait, Place, PowerUp, Pickup, WarChest };
    Kind kind = Kind::Wait;
    int card = 0;  // roster index, or the power-up index
    int lane = 0;
    int column = 0;
    platform::Vec2 point{};  // a pickup's position
};

// A deterministic decider: the same views in the same order give the same actions.
class Planner {
  public:
    Planner(Strategy strategy, uint64_t seed) : strategy_(strategy), state_(seed | 1) {}
    Action next(const FieldView& view);

  private:
    Action weak(const FieldView& view);
    Action medium(const FieldView& view);
    Action strong(const FieldView& view);
    // The strong player's rules held to a narrow plan.
    Action narrow(const FieldView& view);
    std::optional<Action> power_up(const FieldView& view, bool all);
    // Iron from the war chest when the strategy's cards wait for iron while a lane is pressed.
    std::optional<Action> war_chest(const FieldView& view);
    bool plays_card(int card) const;
    // A lane in turn among those open, for the weak strategy's spreading.
    int next_open_lane(const FieldView& view);
    uint64_t draw();

    Strategy strategy_;
    uint64_t state_;
    int turn_ = 0;
};

}  // namespace bot
