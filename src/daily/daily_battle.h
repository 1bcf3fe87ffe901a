// The daily challenge's battle scene, "Daily": the level scene built from the level of the day,
// on a store of its own that holds the day's fixed upgrades (the player's progress is neither
// read nor changed), with the random source seeded by the day and fixed 60 Hz frames.
//
// It either records the player (every pointer event with its frame, rounded as the game uses
// it) or plays a record back, taking no other input: the same code watches a run in the game
// and proves a score on the service.
//
//     auto session = std::make_shared<daily::DailySession>();
//     daily::add_daily_scene(engine, types, session);
//     session->day = daily::today();            // record the player
//     session->playback = record;               // or play a record back
//     engine.load_scene(daily::kDailySceneName);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "daily/run_record.h"
#include "daily/score.h"
#include "platform/store/progress_store.h"
#include "progress/build_list.h"

namespace platform {
class Engine;
class SceneTypes;
}  // namespace platform

namespace daily {

inline constexpr const char* kDailySceneName = progress::kDailySceneName;

struct DailyResult {
    RunRecord record;  // recorded, or the one played back with the score it reached
    BattleEnd end;
};

// What the menu and the battle share across scene changes.
struct DailySession {
    int32_t day = 0;
    // When set, the next "Daily" scene plays this record back instead of recording.
    std::optional<RunRecord> playback;
    // Called when a recorded battle ends, with the player's own store (the game keeps the run
    // there with keep_run).
    std::function<void(const DailyResult&, platform::ProgressStore& player_store)> on_end;
    std::optional<DailyResult> last;  // the latest battle's end

    // The battle's own store while the scene runs; the player's one is held here meanwhile.
    std::unique_ptr<platform::ProgressStore> battle_store;
    std::unique_ptr<platform::ProgressStore> player_store;
    uint32_t content_version = 0;
};

// Adds "Daily" after the levels. Needs battle and units types in `types`.
int add_daily_scene(platform::Engine& engine,
                    const std::shared_ptr<const platform::SceneTypes>& types,
                    const std::shared_ptr<DailySession>& session);
// The session of the engine's "Daily" scene; null when it has none.
std::shared_ptr<DailySession> session_of(const platform::Engine& engine);

}  // namespace daily
