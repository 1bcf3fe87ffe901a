// Proving a daily record: the battle played again headless from the record, with the same
// engine and content, and its score compared with the one the record claims. No drawing and
// no sound device; one battle at a time (the battle keeps class-wide state), so a service runs
// several of these in worker processes.
//
//     daily::Replayer replayer(content_dir, assets_dir);
//     daily::Proof proof = replayer.prove(record, {.cpu_seconds = 2});
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "daily/run_record.h"

namespace platform {
class Engine;
struct EngineConfig;
class Scene;
}  // namespace platform

namespace daily {

struct DailySession;

// An engine that holds the battle and nothing else: an empty scene 0 (where a battle that
// gives up goes) and "Daily". Replays, tests and benchmarks record and prove on it.
struct BattleEngine {
    std::unique_ptr<platform::Engine> engine;
    std::shared_ptr<DailySession> session;
    int daily_scene = -1;
};
BattleEngine make_battle_engine(const platform::EngineConfig& config);

enum class Verdict { proven, other_content, other_score, over_time };

struct Proof {
    Verdict verdict = Verdict::other_score;
    int32_t replayed_score = -1;  // what the replay reached; -1 when it never ended as recorded
    std::string reason;           // for the refusal's answer
    bool ok() const { return verdict == Verdict::proven; }
};

struct ReplayLimits {
    double cpu_seconds = 2.0;  // processor time one proof may take
};

// Shown the battle after each replayed frame (battle_trace.h sums it up).
using FrameObserver = std::function<void(uint32_t frame, const platform::Scene& battle)>;

class Replayer {
  public:
    // `data_dir` holds the engine's log and scratch store; empty: a fresh temporary folder the
    // replayer removes when it ends.
    Replayer(const std::filesystem::path& content_dir, const std::filesystem::path& assets_dir,
             const std::filesystem::path& data_dir = {});
    ~Replayer();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    Proof prove(const RunRecord& record, ReplayLimits limits = {},
                const FrameObserver& observe = {});
    uint32_t content_version() const;

  private:
    BattleEngine battle_;
};

}  // namespace daily
