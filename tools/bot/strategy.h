// The bot's strategies: given what the player sees, the next tap to make. Each strategy is a
// small set of rules; the bot (battle_bot.h) turns the chosen action into real taps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "field_view.h"

namespace bot {

enum class Strategy { Weak, Medium, Strong };

inline constexpr std::array<Strategy, 3> kStrategies{Strategy::Weak, Strategy::Medium,
                                                     Strategy::Strong};

std::string_view strategy_name(Strategy s);
std::optional<Strategy> strategy_from_name(std::string_view name);

struct Action {
    enum class Kind { Wait, Place, PowerUp, Pickup };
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
    std::optional<Action> power_up(const FieldView& view, bool all);
    // A lane in turn among those open, for the weak strategy's spreading.
    int next_open_lane(const FieldView& view);
    uint64_t draw();

    Strategy strategy_;
    uint64_t state_;
    int turn_ = 0;
};

}  // namespace bot
