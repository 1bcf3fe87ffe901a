// Loading a level of the shipped campaign: the blocking scene change that builds the level scene
// from content/scenes/level.json, the level's own file and its chapter's look, then its first
// frame. Headless, without drawing.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_setup.h"
#include "platform/engine.h"

namespace {

void BM_LoadLevel(benchmark::State& state) {
    platform::EngineConfig config;
    config.log_to_stderr = false;
    auto engine = std::make_unique<platform::Engine>(config);
    app::build_game(*engine);
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine->load_scene(level);
        engine->run_frames(1);
    }
    if (engine->active_scene_index() != level) state.SkipWithError("the level did not load");
}
BENCHMARK(BM_LoadLevel)->Arg(1)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
