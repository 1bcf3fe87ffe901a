// The bot's campaign runner: levels in order, attempts, the shop between levels.
#include "campaign.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/game_setup.h"
#include "battle/challenge.h"
#include "battle/victory_stars.h"
#include "battle/war_chest.h"
#include "menu_taps.h"
#include "platform/engine.h"
#include "platform/store/progress_store.h"
#include "progress/build_list.h"
#include "progress/keys.h"

namespace bot {

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A level loaded straight from the build list: past a wall, or to start a stretch that does not
// begin at level 1, where the menu's start button would not go.
bool load_level(platform::Engine& engine, int level) {
    engine.load_scene(level);
    return run_until(engine, 20, [&] {
        return engine.active_scene_index() == level && engine.scene()->find("GameManager");
    });
}

// A player reads a message on the screen (a broken level, a store that cannot save) and taps it
// away before going on; until then the panel takes every tap.
void dismiss_notices(platform::Engine& engine) {
    for (int i = 0; i < 8 && engine.tap_ui("btn_notice_ok"); ++i) engine.run_frames(3);
}

// One attempt at a level: start it, play it, back to the menu, shop. Empty when the menu
// could not be reached again.
std::optional<AttemptRow> play_attempt(platform::Engine& engine, Planner& planner, ShopMemory& shop,
                                       const CampaignOptions& options, int level, int attempt) {
    const auto start = Clock::now();
    const uint64_t first_frame = engine.clock().frame();
    const bool through_menu = engine.store().get(progress::kLevel) == level;
    // A level that does not start (a broken file sends the player back to the menu) is an
    // attempt without an outcome.
    const bool started = through_menu ? start_next_level(engine) : load_level(engine, level);
    AttemptRow row;
    row.strategy = strategy_name(options.strategy);
    row.seed = static_cast<int>(options.seed);
    row.level = level;
    row.attempt = attempt;
    row.castle_start = engine.store().get(progress::kCastleHealth);
    row.coins_start = engine.store().get(progress::kCoin);
    row.gems_start = engine.store().get(progress::kGem);
    row.stocks = {engine.store().get(progress::kFireStock),
                  engine.store().get(progress::kArrowStock),
                  engine.store().get(progress::kHorseStock)};
    const BattleResult battle =
        started ? play_battle(engine, planner, options.battle) : BattleResult{};
    row.won = battle.outcome == Phase::Won;
    row.finished = battle.outcome == Phase::Won || battle.outcome == Phase::Lost;
    row.seconds = battle.seconds;
    row.frames = battle.frames;
    row.castle_left = row.won ? battle.castle_left : 0;
    row.placed = battle.placed;
    row.cards_used = battle.cards_used;
    row.power_ups = battle.power_ups;
    row.pickups = battle.pickups;
    if (started && engine.scene() && row.won)
        if (const auto* panel = engine.scene()->find_object_of_type<battle::victory_stars>())
            row.stars = panel->shown_stars();
    if (started && engine.scene())
        if (const auto* challenge = engine.scene()->find_object_of_type<battle::battle_challenge>();
            challenge && challenge->state() == battle::ChallengeState::Paid) {
            row.challenge_paid = true;
            row.challenge_coins = challenge->coins;
            row.challenge_gems = challenge->gems;
        }
    if (started && engine.scene())
        if (const auto* chest = engine.scene()->find_object_of_type<battle::war_chest>()) {
            row.war_chest_uses = chest->uses();
            for (int i = 0; i < chest->uses(); ++i)
                row.war_chest_coins += chest->prices[static_cast<size_t>(i)];
        }
    if (!reach_menu(engine)) return std::nullopt;
    dismiss_notices(engine);
    row.coins = engine.store().get(progress::kCoin);
    row.gems = engine.store().get(progress::kGem);
    const ShopVisit visit = strategy_traits(options.strategy).shops
                                ? go_shopping(engine, options.strategy, shop)
                                : ShopVisit{};
    row.bought = visit.bought;
    row.coins_spent = visit.coins_spent;
    row.gems_spent = visit.gems_spent;
    row.coins_gained = visit.coins_gained;
    row.gems_gained = visit.gems_gained;
    row.gems_exchanged = visit.gems_exchanged;
    row.coins_left = engine.store().get(progress::kCoin);
    row.next_coin_price = visit.cheapest_coin_price;
    row.next_gem_price = visit.cheapest_gem_price;
    row.wall_seconds = since(start);
    row.all_frames = static_cast<int64_t>(engine.clock().frame() - first_frame);
    return row;
}

}  // namespace

CampaignResult run_campaign(const CampaignOptions& options,
                            const std::function<void(const AttemptRow&)>& progress) {
    CampaignResult result;
    const auto campaign_start = Clock::now();
    platform::EngineConfig config;
    config.seed = options.seed;
    config.log_to_stderr = false;
    config.content_dir = options.content_dir;  // data_dir empty: a fresh temporary folder
    platform::Engine engine(config);
    app::build_game(engine);
    engine.load_scene(0);
    const int last_scene = progress::last_level_scene(engine);
    const int last = options.last_level > 0 ? std::min(options.last_level, last_scene) : last_scene;
    Planner planner(options.strategy, options.seed);
    ShopMemory shop;
    bool menu = reach_menu(engine);

    for (int level = options.first_level; menu && level <= last; ++level) {
        bool won = false;
        for (int attempt = 1; menu && attempt <= options.max_attempts && !won; ++attempt) {
            const std::optional<AttemptRow> row =
                play_attempt(engine, planner, shop, options, level, attempt);
            menu = row.has_value();
            if (!row) break;
            won = row->won;
            result.rows.push_back(*row);
            if (progress) progress(*row);
        }
        if (won) {
            ++result.levels_won;
        } else {
            ++result.walls;
            if (!options.skip_walls) break;
        }
    }
    result.frames = static_cast<int64_t>(engine.clock().frame());
    result.wall_seconds = since(campaign_start);
    return result;
}

}  // namespace bot
