// dezhban-bot: plays the real game headless at 60 Hz through a player's taps.
//
//   dezhban-bot campaign [--strategy NAME] [--seed N] [--from L] [--to L]
//                        [--attempts N] [--stop-at-wall] [--trace] [--csv FILE] [--content DIR]
//       plays levels in order from a fresh store, shopping between them; prints one line per
//       attempt and, with --csv, writes every attempt there; --content plays another content/
//       folder (the report takes it too). NAME is weak, medium or strong, or a narrow plan:
//       archers-only, one-melee, no-power-ups, never-shop
//   dezhban-bot report --out DIR [--seed N] [--seeds N] [--to L] [--attempts N] [--jobs N]
//                      [--no-isolated] [--no-plot]
//       the campaign for every strategy, and every level alone from a fresh store, in parallel
//       processes; with --seeds, medium and strong also play that many seeds from N on; then the
//       CSV files, a summary with the targets and the plots (gnuplot) in DIR
//   dezhban-bot daily [--day YYYY-MM-DD] [--seed N]
//       plays the day's challenge (today by default) on the battle alone and prints its
//       record, the text the game sends the service, for another build to prove
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "campaign.h"
#include "daily/day.h"
#include "daily/run_record.h"
#include "daily_run.h"
#include "report.h"

namespace {

void usage() {
    std::cerr << "usage: dezhban-bot campaign [--strategy NAME] [--seed N] "
                 "[--from L] [--to L] [--attempts N] [--stop-at-wall] [--trace] [--csv FILE]\n"
                 "                            [--content DIR]\n"
                 "       dezhban-bot report --out DIR [--seed N] [--seeds N] [--to L] "
                 "[--attempts N] [--jobs N] [--no-isolated] [--no-plot]\n"
                 "       dezhban-bot daily [--day YYYY-MM-DD] [--seed N]\n"
                 "NAME: weak, medium, strong, archers-only, one-melee, no-power-ups, never-shop\n";
}

std::optional<long long> number(const std::string& text) {
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used != text.size() || v < 0) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct Args {
    std::string command;
    bot::ReportOptions report;
    std::string csv;
    int32_t day = daily::today();
};

std::optional<Args> parse(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    Args a;
    a.command = argv[1];
    bot::CampaignOptions& c = a.report.campaign;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool flag = arg == "--stop-at-wall" || arg == "--no-plot" || arg == "--trace" ||
                          arg == "--no-isolated";
        if (!flag && i + 1 >= argc) return std::nullopt;
        const std::string value = flag ? "" : argv[++i];
        const std::optional<long long> n = number(value);
        if (arg == "--strategy") {
            auto s = bot::strategy_from_name(value);
            if (!s) return std::nullopt;
            c.strategy = *s;
        } else if (arg == "--stop-at-wall") {
            c.skip_walls = false;
        } else if (arg == "--trace") {
            c.battle.trace = true;
        } else if (arg == "--no-isolated") {
            a.report.isolated = false;
        } else if (arg == "--no-plot") {
            a.report.plot = false;
        } else if (arg == "--csv") {
            a.csv = value;
        } else if (arg == "--content") {
            c.content_dir = value;
        } else if (arg == "--out") {
            a.report.out_dir = value;
        } else if (arg == "--day") {
            const std::optional<int32_t> day = daily::parse_day(value);
            if (!day) return std::nullopt;
            a.day = *day;
        } else if (!n) {
            return std::nullopt;
        } else if (arg == "--seed") {
            c.seed = static_cast<uint64_t>(*n);
        } else if (arg == "--from" && *n >= 1) {
            c.first_level = static_cast<int>(*n);
        } else if (arg == "--to") {
            c.last_level = static_cast<int>(*n);
        } else if (arg == "--attempts" && *n >= 1) {
            c.max_attempts = static_cast<int>(*n);
        } else if (arg == "--jobs" && *n >= 1) {
            a.report.jobs = static_cast<int>(*n);
        } else if (arg == "--seeds" && *n >= 1) {
            a.report.seeds = static_cast<int>(*n);
        } else {
            return std::nullopt;
        }
    }
    if (a.command == "report" && a.report.out_dir.empty()) return std::nullopt;
    if (a.command != "report" && a.command != "campaign" && a.command != "daily")
        return std::nullopt;
    return a;
}

int campaign(const Args& a) {
    const bot::CampaignResult result =
        bot::run_campaign(a.report.campaign, [](const bot::AttemptRow& r) {
            std::printf(
                "%s level %3d attempt %d: %-4s %6.1f s castle %d/%d stocks %d/%d/%d "
                "coins %d gems %d\n",
                r.strategy.c_str(), r.level, r.attempt, r.won ? "won" : "lost", r.seconds,
                r.castle_left, r.castle_start, r.stocks[0], r.stocks[1], r.stocks[2], r.coins,
                r.gems);
            std::fflush(stdout);
        });
    std::printf(
        "%d levels won, %d walls, %lld frames in %.1f s (%.3f ms per frame)\n", result.levels_won,
        result.walls, static_cast<long long>(result.frames), result.wall_seconds,
        result.frames > 0 ? 1000.0 * result.wall_seconds / static_cast<double>(result.frames)
                          : 0.0);
    if (!a.csv.empty()) {
        std::ofstream out(a.csv);
        bot::write_attempts_csv(out, result.rows);
        if (!out) {
            std::cerr << "could not write " << a.csv << "\n";
            return 1;
        }
    }
    return result.rows.empty() ? 1 : 0;
}

int daily_run(const Args& a) {
    const auto result = bot::play_daily({.day = a.day, .seed = a.report.campaign.seed});
    if (!result || result->record.score < 0) {
        std::cerr << "the battle of " << daily::day_text(a.day) << " never ended\n";
        return 1;
    }
    std::cerr << daily::day_text(a.day) << ": score " << result->record.score << " at frame "
              << result->record.frames << ", " << result->record.events.size() << " events\n";
    std::cout << daily::encode(result->record) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The bot plays offline: no login, no leaderboard, no network thread behind the processes
    // the report forks.
    ::unsetenv("DEZHBAN_BACKEND_URL");
    const std::optional<Args> args = parse(argc, argv);
    if (!args) {
        usage();
        return 2;
    }
    if (args->command == "daily") return daily_run(*args);
    return args->command == "report" ? bot::run_report(args->report) : campaign(*args);
}
