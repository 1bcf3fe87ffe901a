// Times the campaign runner: every level with the strong strategy from a fresh store, shopping
// between levels, at fixed 1/60 s steps as fast as the processor goes (no drawing, no waits).
//
//   campaign_bench [LAST_LEVEL] [--per-level] [--content DIR]
//
// Prints the wall time, the frames run and the cost of one frame, overall and per level.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "campaign.h"

int main(int argc, char** argv) {
    // The bot plays offline: no login, no leaderboard, no network thread behind the processes
    // the report forks.
    ::unsetenv("DEZHBAN_BACKEND_URL");
    bot::CampaignOptions options;
    options.strategy = bot::Strategy::Strong;
    bool per_level = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--per-level") == 0)
            per_level = true;
        else if (std::strcmp(argv[i], "--content") == 0 && i + 1 < argc)
            options.content_dir = argv[++i];
        else
            options.last_level = std::stoi(argv[i]);
    }
    const bot::CampaignResult result = bot::run_campaign(options);
    if (per_level) {
        std::printf("level attempt outcome  frames   wall_ms  us_per_frame\n");
        for (const bot::AttemptRow& r : result.rows)
            std::printf(
                "%5d %7d %-7s %7lld %9.1f %13.2f\n", r.level, r.attempt, r.won ? "won" : "lost",
                static_cast<long long>(r.all_frames), 1000 * r.wall_seconds,
                r.all_frames > 0 ? 1e6 * r.wall_seconds / static_cast<double>(r.all_frames) : 0.0);
    }
    int attempts = static_cast<int>(result.rows.size());
    double game_seconds = 0;
    for (const bot::AttemptRow& r : result.rows) game_seconds += r.seconds;
    std::printf("strong campaign: %d levels won, %d walls, %d attempts\n", result.levels_won,
                result.walls, attempts);
    std::printf(
        "%.1f s wall time for %lld frames (%.1f min of battle): %.1f us per frame, "
        "%.0fx real time\n",
        result.wall_seconds, static_cast<long long>(result.frames), game_seconds / 60,
        result.frames > 0 ? 1e6 * result.wall_seconds / static_cast<double>(result.frames) : 0.0,
        result.wall_seconds > 0 ? static_cast<double>(result.frames) / 60 / result.wall_seconds
                                : 0.0);
    return result.rows.empty() ? 1 : 0;
}
