// The balance report: the campaign played by every strategy, one process per strategy, written
// as two CSV files (every attempt; one line per level and strategy) and drawn with gnuplot.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "campaign.h"

namespace bot {

// One level as one strategy finished it.
struct LevelRow {
    std::string strategy;
    int level = 0;
    int attempts = 0;
    bool won = false;
    double seconds = 0;  // the winning attempt, else the last one
    int castle_left = 0;
    int castle_start = 0;
    int stars = 0;
    int coins = 0;  // held after the last attempt's payout
    int gems = 0;
    int next_coin_price = 0;
    int next_gem_price = 0;
};

std::vector<LevelRow> summarize(const std::vector<AttemptRow>& attempts);

void write_attempts_csv(std::ostream& out, const std::vector<AttemptRow>& rows);
void write_levels_csv(std::ostream& out, const std::vector<LevelRow>& rows);
// Reads back what write_attempts_csv wrote; false on a line it cannot read.
bool read_attempts_csv(std::istream& in, std::vector<AttemptRow>& rows, std::string& error);

struct ReportOptions {
    std::filesystem::path out_dir;
    CampaignOptions campaign;  // its strategy is set per process
    int jobs = 2;              // strategies played at once, each in its own process
    // The mixed skills (medium, strong) also play the campaign with the seeds after the first,
    // up to this many seeds in all: luck must not carry their results.
    int seeds = 1;
    bool plot = true;
    // Also every level alone from a fresh store (first stocks, no upgrades), one attempt: how
    // hard the level itself is, apart from the economy the campaign brought to it.
    bool isolated = true;
};

// The campaign's targets, checked on every attempt of every strategy and seed: the summary's
// closing lines.
void write_targets(std::ostream& out, const std::vector<AttemptRow>& attempts, int levels);

// Plays every strategy, writes attempts.csv, balance.csv, isolated.csv and summary.txt into
// out_dir (with more seeds, seeds.csv: the mixed skills' campaigns on the other seeds) and,
// when gnuplot is there and `plot` is set, balance.png and economy.png. Returns the
// exit code.
int run_report(const ReportOptions& options);

}  // namespace bot
