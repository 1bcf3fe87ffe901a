// The bot's battle player: taps chosen by its strategy until the battle ends.
#include "battle_bot.h"

#include <cstdio>
#include <string>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"

namespace bot {

namespace {

// A tap is a press and a release; its effects show in the frame after.
constexpr int kTapFrames = 3;

// False means that no frames have run, which lets the caller choose how to pass the time. After a
// hit, the frames run here make the effect visible to the next look at the field.
bool tap_ui(platform::Engine& engine, const std::string& name) {
    if (!engine.tap_ui(name)) return false;
    engine.run_frames(kTapFrames);
    return true;
}

void tap_world(platform::Engine& engine, platform::Vec2 point) {
    engine.tap_world(point);
    engine.run_frames(kTapFrames);
}

// True means only that the tile was tapped; whether the game accepted it is for the caller to
// check.
bool tap_tile(platform::Engine& engine, int lane, int column) {
    auto p = tile_position(engine, lane, column);
    if (!p) return false;
    tap_world(engine, *p);
    return true;
}

// A soldier stands on the tile: the placement was not refused.
bool tile_taken(platform::Engine& engine, int lane, int column) {
    const platform::GameObject* tile =
        engine.scene()->find("tile_" + std::to_string(lane) + "_" + std::to_string(column));
    // A soldier hangs under its tile as a child object. A tile that cannot be found counts as
    // free.
    return tile && tile->child_count() > 0;
}

// Does one action with taps; false when nothing was tapped.
bool act(platform::Engine& engine, const Action& a, BattleResult& result) {
    // The return value tells play_battle whether game time has moved. Once a card or power-up
    // button has been tapped the answer is true, even if the tile tap then fails.
    switch (a.kind) {
        case Action::Kind::Wait:
            return false;
        case Action::Kind::Pickup:
            tap_world(engine, a.point);
            ++result.pickups;
            return true;
        case Action::Kind::Place:
            if (!tap_ui(engine,
                        std::string("Soldier_") + kSoldierNames[static_cast<size_t>(a.card)]))
                return false;
            // A placement counts only when the tile is seen to be occupied afterwards.
            if (tap_tile(engine, a.lane, a.column) && tile_taken(engine, a.lane, a.column)) {
                ++result.placed;
                // Card 3 sets bit 3, adding 8; placing the same card again changes nothing.
                result.cards_used |= 1 << a.card;
            }
            return true;
        case Action::Kind::WarChest:
            return tap_ui(engine, kWarChestButton);
        case Action::Kind::PowerUp:
            if (!tap_ui(engine, kPowerUpButtons[static_cast<size_t>(a.card)])) return false;
            // Counted as soon as the tile is tapped, without a check of the effect as for
            // soldiers.
            result.power_ups += tap_tile(engine, a.lane, a.column) ? 1 : 0;
            return true;
    }
    return false;
}

void trace_field(const FieldView& v, double t) {
    std::fprintf(stderr, "%6.1f s iron %3d castle %d left %3d |", t, v.iron, v.castle,
                 v.enemies_left);
    // Lanes are numbered from 1, and entry 0 of the array is not printed.
    for (int l = 1; l <= kLanes; ++l) {
        const LaneView& lane = v.lanes[static_cast<size_t>(l)];
        int archers = 0;
        for (const EnemySeen& e : lane.enemies) archers += e.archer ? 1 : 0;
        // Five soldiers of whom two are archers print as "3m2a"; the enemy side shows the total
        // with its archers in brackets.
        std::fprintf(stderr, " %d: %dm%da vs %zu(%da)%s", l, lane.soldiers - lane.archers,
                     lane.archers, lane.enemies.size(), archers, lane.active ? "" : " shut");
    }
    std::fprintf(stderr, "\n");
}

void trace_action(const Action& a, double t) {
    // Indexed by the enum's value, so the order must match the declaration of Action::Kind.
    static constexpr const char* kKinds[] = {"wait", "place", "power-up", "pickup", "war chest"};
    std::fprintf(stderr, "%6.1f s %s %d lane %d column %d\n", t, kKinds[static_cast<int>(a.kind)],
                 a.card, a.lane, a.column);
}

}  // namespace

// The level scene must already be active, because the scene index read at the start is taken as
// the level being played. Leaving the loop by time-out, scene change or Phase::Gone keeps the
// default outcome, Gone.
BattleResult play_battle(platform::Engine& engine, Planner& planner, BattleLimits limits) {
    BattleResult result;
    const uint64_t first_frame = engine.clock().frame();
    const double first_time = engine.clock().time();
    const int level = engine.active_scene_index();
    while (engine.clock().time() - first_time < limits.max_seconds) {
        if (engine.active_scene_index() != level) break;
        const FieldView view = look(engine);
        if (view.phase == Phase::Won || view.phase == Phase::Lost) {
            result.outcome = view.phase;
            result.castle_left = view.castle;
            break;
        }
        if (view.phase == Phase::Gone) break;
        if (view.phase == Phase::Tutorial) {
            // Without a button to tap, frames still run, so the page gets time to appear.
            if (!tap_ui(engine, "Btn_nextTutrials")) engine.run_frames(limits.decision_frames);
            engine.run_seconds(0.6);  // the page's frame slides in
            continue;
        }
        const double t = engine.clock().time() - first_time;
        // At 60 Hz, 300 frames are five seconds. The window of 6 matches the default
        // decision_frames: looks at frames 298 and 304 skip the exact multiple, but 304 % 300 = 4
        // still prints.
        if (limits.trace && engine.clock().frame() % 300 < 6) trace_field(view, t);
        const Action action = planner.next(view);
        if (limits.trace && action.kind != Action::Kind::Wait &&
            action.kind != Action::Kind::Pickup)
            trace_action(action, t);
        // Each turn must move the clock, or the time limit would never be reached; decision_frames
        // therefore has to be above 0.
        if (!act(engine, action, result)) engine.run_frames(limits.decision_frames);
    }
    // Both figures are differences from the start of this call, since the engine's clock may have
    // run through earlier levels.
    result.frames = static_cast<int64_t>(engine.clock().frame() - first_frame);
    result.seconds = engine.clock().time() - first_time;
    return result;
}

}  // namespace bot
