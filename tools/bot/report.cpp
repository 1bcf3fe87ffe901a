// The balance report: each strategy's campaign in its own process, then the tables.
#include "report.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "chapter_firsts.h"
#include "progress/campaign.h"
#include "progress/rules.h"

// Turns played campaigns into the balance report. run_report() builds a list of tasks, forks a
// worker for each, and every worker leaves its attempts in a CSV part file, the only way its rows
// reach the parent. The parent reads the parts back in task order, then derives the level table,
// the targets and the isolated summary from those rows. Writer and reader share one column table,
// so a row survives the trip with its seconds rounded to hundredths. summarize() and seed_runs()
// group neighbouring rows only, so rows of one strategy, seed and level must stay together and in
// order.
extern char** environ;

namespace bot {

namespace {

// Serves both the CSV cells and the minutes in the summary. Since the parent works on rows read
// back from CSV, its sums and limits see times already rounded this way: 359.998 seconds arrives
// as 360.00.
std::string seconds_text(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", s);
    return buffer;
}

// Cells are cut at every comma, with no quoting, so a strategy name must not contain one. An empty
// cell in the middle is kept, but nothing is added after a final comma: "a,,b" gives three cells,
// "a," gives one.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    return cells;
}

// The columns of attempts.csv, each written and read through one pointer to its field.
struct Column {
    const char* name;
    // Each entry sets exactly one of number, flag and stock, and the writer and reader test all
    // three in turn. An entry with none set would write an empty cell, which the reader then
    // rejects as not a number.
    int AttemptRow::*number = nullptr;
    bool AttemptRow::*flag = nullptr;
    int stock = -1;  // index into AttemptRow::stocks
};

// The order here is the order of the cells in the file. Header, writer and reader all walk this
// list, so a new entry reaches all three at once, and a file written with another list fails the
// header check.
const std::vector<Column>& columns() {
    static const std::vector<Column> list{
        {"level", &AttemptRow::level},
        {"attempt", &AttemptRow::attempt},
        {"won", nullptr, &AttemptRow::won},
        {"finished", nullptr, &AttemptRow::finished},
        {"castle_start", &AttemptRow::castle_start},
        {"castle_left", &AttemptRow::castle_left},
        {"fire", nullptr, nullptr, 0},
        {"volley", nullptr, nullptr, 1},
        {"horse", nullptr, nullptr, 2},
        {"placed", &AttemptRow::placed},
        {"cards_used", &AttemptRow::cards_used},
        {"power_ups", &AttemptRow::power_ups},
        {"pickups", &AttemptRow::pickups},
        {"war_chest_uses", &AttemptRow::war_chest_uses},
        {"war_chest_coins", &AttemptRow::war_chest_coins},
        {"coins_start", &AttemptRow::coins_start},
        {"gems_start", &AttemptRow::gems_start},
        {"coins", &AttemptRow::coins},
        {"gems", &AttemptRow::gems},
        {"bought", &AttemptRow::bought},
        {"coins_spent", &AttemptRow::coins_spent},
        {"gems_spent", &AttemptRow::gems_spent},
        {"next_coin_price", &AttemptRow::next_coin_price},
        {"next_gem_price", &AttemptRow::next_gem_price},
        {"coins_gained", &AttemptRow::coins_gained},
        {"gems_gained", &AttemptRow::gems_gained},
        {"challenge_gems", &AttemptRow::challenge_gems},
        {"gems_exchanged", &AttemptRow::gems_exchanged},
        {"coins_left", &AttemptRow::coins_left},
        {"seed", &AttemptRow::seed},
        {"stars", &AttemptRow::stars},
    };
    return list;
}

// strategy, then the integer columns, then the battle's seconds and frames.
std::string attempts_header() {
    std::string h = "strategy";
    for (const Column& c : columns()) h += std::string(",") + c.name;
    // These two stay outside the table because its pointers reach only int and bool fields. The
    // reader finds them by counting back from the end of the line.
    return h + ",seconds,frames";
}

// Call it only for a column whose stock is 0 or more: the default of -1 would turn into a huge
// index. It returns a writable reference, so the reader can assign through it.
int& stock_of(AttemptRow& r, const Column& c) {
    return r.stocks[static_cast<size_t>(c.stock)];
}

// One worker's job: a strategy's campaign, or every level of it played alone from a fresh store.
struct Task {
    Strategy strategy;
    bool isolated;
    uint64_t seed;
};

// Worker and parent both derive the name from the task, so it must differ for tasks that run side
// by side. Medium on seed 7 gives attempts-medium-7.csv, and its isolated run
// isolated-medium-7.csv.
std::filesystem::path part_file(const std::filesystem::path& dir, const Task& t) {
    return dir / (std::string(t.isolated ? "isolated-" : "attempts-") +
                  std::string(strategy_name(t.strategy)) + "-" + std::to_string(t.seed) + ".csv");
}

// Runs inside the worker. A campaign task is a single run_campaign() call; an isolated task calls
// it once per level, with the range narrowed to that level, and keeps the first row of each call.
std::vector<AttemptRow> play(const ReportOptions& options, const Task& t) {
    CampaignOptions campaign = options.campaign;
    campaign.strategy = t.strategy;
    campaign.seed = t.seed;
    // Progress goes to stderr, which keeps it apart from the summary that the parent prints on
    // stdout.
    auto note = [](const AttemptRow& row) {
        std::fprintf(stderr, "%s level %d attempt %d: %s\n", row.strategy.c_str(), row.level,
                     row.attempt, row.won ? "won" : "lost");
    };
    if (!t.isolated) return run_campaign(campaign, note).rows;
    // The campaign's own length: its last level, or every level file.
    std::vector<AttemptRow> rows;
    campaign.max_attempts = 1;
    // The loop has no upper bound of its own. It stops when a call brings back no row or a row of
    // another level, or once the requested last level has been played; a last level of 0 sets no
    // limit.
    for (int level = campaign.first_level;; ++level) {
        // Only the local copy is narrowed. The requested end is still read from options.campaign
        // below, as the copy's last_level now equals the current level on every round.
        campaign.first_level = campaign.last_level = level;
        const CampaignResult one = run_campaign(campaign, note);
        if (one.rows.empty() || one.rows.front().level != level) break;
        rows.push_back(one.rows.front());
        if (options.campaign.last_level > 0 && level >= options.campaign.last_level) break;
    }
    return rows;
}

// Runs one task in a child process; the child's only output is its CSV file.
pid_t start_worker(const ReportOptions& options, const Task& t) {
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::cout.flush();
    const pid_t pid = ::fork();
    // The parent leaves here, with the child's id or with -1 when the fork failed. Everything
    // below runs in the child alone and must end in _exit, or the child would carry on with the
    // parent's work.
    if (pid != 0) return pid;
    const std::vector<AttemptRow> rows = play(options, t);
    std::ofstream out(part_file(options.out_dir, t));
    write_attempts_csv(out, rows);
    // _exit runs no destructors, so the file has to be closed by hand. Closing also flushes, so a
    // write that fails only at this point still marks the stream and turns the exit code into 1.
    out.close();
    ::_exit(out ? 0 : 1);
}

// Counts for one strategy over its level rows. Here walls are levels never won, unlike
// SeedRun::walls, which holds levels lost three times in a row even if they were won later.
struct StrategyTotals {
    int levels = 0, won = 0, first_try = 0, three_stars = 0;
    double seconds = 0;
    std::vector<int> walls, retried, dips;
};

// The longest battle of each strategy over every attempt, won or lost.
std::map<std::string, double> longest_battles(const std::vector<AttemptRow>& attempts) {
    std::map<std::string, double> longest;
    for (const AttemptRow& a : attempts)
        longest[a.strategy] = std::max(longest[a.strategy], a.seconds);
    return longest;
}

void write_summary(std::ostream& out, const std::vector<LevelRow>& levels,
                   const std::vector<AttemptRow>& attempts) {
    const std::map<std::string, double> longest = longest_battles(attempts);
    // The pointers refer into `levels`, which must stay unchanged while they are in use. Each list
    // keeps the order of the rows, and the search for dips depends on that. A strategy without
    // rows gets an empty list and is printed as 0 of 0.
    std::map<std::string, std::vector<const LevelRow*>> by_strategy;
    for (const LevelRow& r : levels) by_strategy[r.strategy].push_back(&r);
    for (Strategy s : kStrategies) {
        const std::string name(strategy_name(s));
        const auto& list = by_strategy[name];
        StrategyTotals t;
        for (size_t i = 0; i < list.size(); ++i) {
            const LevelRow& r = *list[i];
            ++t.levels;
            // Adds one attempt per level, the winning or else the last one, so battles lost before
            // a win are missing from the total. The longest battle, by contrast, is taken over all
            // attempts.
            t.seconds += r.seconds;
            if (r.won) ++t.won;
            if (r.won && r.attempts == 1) ++t.first_try;
            if (r.won && r.stars == 3) ++t.three_stars;
            if (!r.won) t.walls.push_back(r.level);
            if (r.won && r.attempts > 1) t.retried.push_back(r.level);
            // A dip: not won at the first attempt between two levels that were.
            const bool first = r.won && r.attempts == 1;
            // The first and last rows lack a neighbour and cannot be dips. With attempts 1, 2, 1
            // on levels 4, 5 and 6, all won, level 5 is a dip; with 1, 2, 2, 1 neither middle
            // level is, as each has a retried neighbour.
            if (!first && i > 0 && i + 1 < list.size()) {
                const LevelRow& a = *list[i - 1];
                const LevelRow& b = *list[i + 1];
                if (a.won && a.attempts == 1 && b.won && b.attempts == 1) t.dips.push_back(r.level);
            }
        }
        auto join = [](const std::vector<int>& v) {
            std::string text;
            for (int n : v) text += (text.empty() ? "" : " ") + std::to_string(n);
            return text.empty() ? std::string("none") : text;
        };
        out << strategy_name(s) << ": " << t.won << " of " << t.levels << " levels won, "
            << t.first_try << " at the first attempt; " << seconds_text(t.seconds / 60)
            << " minutes of battle\n"
            << "  three stars: " << t.three_stars << " levels; longest battle: "
            << seconds_text(longest.count(name) ? longest.at(name) / 60 : 0) << " minutes\n"
            << "  never won: " << join(t.walls) << "\n"
            << "  won after a retry: " << join(t.retried) << "\n"
            << "  dips (lost between two first-attempt wins): " << join(t.dips) << "\n";
    }
}

int plot(const std::filesystem::path& dir) {
    const std::filesystem::path script =
        std::filesystem::path(GAME_SOURCE_ROOT) / "tools/bot/balance.gp";
    const std::string d = dir.string();
    if (d.find('\'') != std::string::npos) {
        std::cerr << "the output folder's name may not hold a quote: " << d << "\n";
        return 1;
    }
    // The folder becomes a single-quoted gnuplot string, which a quote in its name would end
    // early; hence the check above.
    std::string vars = "dir='" + d + "'";
    std::string script_arg = script.string();
    // The assignment stands before the script because gnuplot handles its arguments in order, and
    // `dir` must exist when the script starts. The array only borrows the text, so both strings
    // have to outlive the spawn call.
    std::vector<char*> argv{const_cast<char*>("gnuplot"), const_cast<char*>("-e"), vars.data(),
                            script_arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number directly instead of -1, so anything but 0 means that no
    // process was started.
    if (::posix_spawnp(&pid, "gnuplot", nullptr, nullptr, argv.data(), environ) != 0) {
        std::cerr << "gnuplot is not installed (tools/bot/report.sh installs it); no plots\n";
        return 1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A gnuplot ended by a signal counts as a failure, just like a nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

// Folds neighbouring attempts at the same level into one row. Each attempt overwrites the row
// until one is won, so lost, lost, won ends as attempts 3 and won. The seed is not compared, which
// is why run_report() passes only the first seed's rows.
std::vector<LevelRow> summarize(const std::vector<AttemptRow>& attempts) {
    std::vector<LevelRow> levels;
    for (const AttemptRow& a : attempts) {
        if (levels.empty() || levels.back().strategy != a.strategy ||
            levels.back().level != a.level) {
            levels.push_back({});
            levels.back().strategy = a.strategy;
            levels.back().level = a.level;
        }
        LevelRow& r = levels.back();
        if (r.won) continue;  // attempts after a win do not happen; keep the winning one
        r.attempts = a.attempt;
        r.won = a.won;
        r.seconds = a.seconds;
        r.castle_left = a.castle_left;
        r.castle_start = a.castle_start;
        r.stars = a.stars;
        r.coins = a.coins;
        r.gems = a.gems;
        r.next_coin_price = a.next_coin_price;
        r.next_gem_price = a.next_gem_price;
    }
    return levels;
}

void write_attempts_csv(std::ostream& out, const std::vector<AttemptRow>& rows) {
    out << attempts_header() << "\n";
    // Copied on purpose: stock_of() needs a row it may modify, and the rows passed in are const.
    for (AttemptRow r : rows) {
        out << r.strategy;
        for (const Column& c : columns()) {
            out << ',';
            if (c.number) out << r.*c.number;
            if (c.flag) out << (r.*c.flag ? 1 : 0);
            if (c.stock >= 0) out << stock_of(r, c);
        }
        out << ',' << seconds_text(r.seconds) << ',' << r.frames << "\n";
    }
}

bool read_attempts_csv(std::istream& in, std::vector<AttemptRow>& rows, std::string& error) {
    std::string line;
    // A part file that could not be opened, or an empty one, also ends here, since no first line
    // can be read.
    if (!std::getline(in, line) || line != attempts_header()) {
        error = "not an attempts file (its first line differs)";
        return false;
    }
    // The three extra cells are the strategy in front and the seconds and frames at the end. With
    // the 31 columns of the table that makes 34, the seconds at index 32 and the frames at 33.
    const size_t cells = columns().size() + 3;
    for (int number = 2; std::getline(in, line); ++number) {
        const std::vector<std::string> cell = split(line);
        if (cell.size() != cells) {
            error =
                "line " + std::to_string(number) + ": " + std::to_string(cells) + " cells expected";
            return false;
        }
        try {
            AttemptRow r;
            r.strategy = cell[0];
            for (size_t i = 0; i < columns().size(); ++i) {
                const Column& c = columns()[i];
                const int value = std::stoi(cell[i + 1]);
                if (c.number) r.*c.number = value;
                if (c.flag) r.*c.flag = value != 0;
                if (c.stock >= 0) stock_of(r, c) = value;
            }
            r.seconds = std::stod(cell[cells - 2]);
            r.frames = std::stoll(cell[cells - 1]);
            // Rows are added as they are read, so after a failure `rows` still holds those before
            // the bad line. A caller should not use them once false is returned.
            rows.push_back(r);
        } catch (const std::exception&) {
            error = "line " + std::to_string(number) + ": a cell is not a number";
            return false;
        }
    }
    return true;
}

void write_levels_csv(std::ostream& out, const std::vector<LevelRow>& rows) {
    // Header and row are two separate lists that must be kept in the same order by hand. The stars
    // of a LevelRow are not written, and won appears as 0 or 1.
    out << "strategy,level,attempts,won,seconds,castle_start,castle_left,coins,gems,"
           "next_coin_price,next_gem_price\n";
    for (const LevelRow& r : rows)
        out << r.strategy << ',' << r.level << ',' << r.attempts << ',' << r.won << ','
            << seconds_text(r.seconds) << ',' << r.castle_start << ',' << r.castle_left << ','
            << r.coins << ',' << r.gems << ',' << r.next_coin_price << ',' << r.next_gem_price
            << "\n";
}

namespace {

bool collect(const std::filesystem::path& dir, const Task& t, std::vector<AttemptRow>& rows) {
    std::ifstream in(part_file(dir, t));
    std::string error;
    if (!read_attempts_csv(in, rows, error)) {
        std::cerr << part_file(dir, t).string() << ": " << error << "\n";
        return false;
    }
    // Removed only after a successful read, so a part that fails to parse stays on disk.
    std::filesystem::remove(part_file(dir, t));
    return true;
}

// Per strategy: "level:castle left/castle at the start" for a win, "level:lost" for a loss; then
// the power-ups each level took, which tells apart levels that the castle's health alone does not.
void write_isolated_summary(std::ostream& out, const std::vector<AttemptRow>& rows) {
    out << "each level alone from a fresh store, one attempt:\n";
    for (Strategy s : kStrategies) {
        std::string castle, powers;
        for (const AttemptRow& r : rows) {
            if (r.strategy != strategy_name(s)) continue;
            const std::string level = " " + std::to_string(r.level) + ":";
            castle += level +
                      (r.won ? std::to_string(r.castle_left) + "/" + std::to_string(r.castle_start)
                             : std::string("lost"));
            // Counted for lost levels too, so both lines list the same levels.
            powers += level + std::to_string(r.power_ups);
        }
        out << "  " << strategy_name(s) << ", castle left:" << castle << "\n"
            << "  " << strategy_name(s) << ", power-ups used:" << powers << "\n";
    }
}

}  // namespace

namespace {

// One strategy's campaign on one seed, level by level.
struct SeedRun {
    std::string strategy;
    int seed = 0;
    int won = 0, within_two = 0, three_stars = 0;
    // Levels lost three times in a row; a later win does not take them off the list.
    std::vector<int> walls;
    double longest = 0;  // seconds
    int longest_level = 0;
    int coins_left = 0;  // unspent after the last level's shop visit
    int war_chest_coins = 0;
    // What came in over the run: payouts, challenges, packs and chests; gems bought at the
    // exchange are not counted, their coins are.
    int64_t coins_in = 0, gems_in = 0;
};

// Every permanent upgrade of the shop, from its first level to its last: the soldiers, the
// blacksmith and the castle (power-ups are spent, not kept).
struct UpgradeCost {
    int64_t coins = 0, gems = 0;
};
UpgradeCost every_upgrade() {
    UpgradeCost c;
    for (const auto& type : progress::kFighterPrices)
        for (int32_t price : type) c.coins += price;
    // A smith price is in coins or in gems, so the conditional selects which total the amount is
    // added to.
    for (const progress::Price& p : progress::kSmithPrices)
        (p.currency == progress::Currency::Coins ? c.coins : c.gems) += p.amount;
    for (int32_t price : progress::kCastlePrices) c.gems += price;
    return c;
}

// The coins and gems in can pay every upgrade, the coins beyond the coin upgrades going to the
// exchange.
bool affords(const SeedRun& r, const UpgradeCost& cost) {
    // Past this check the spare coins cannot be negative. The division then counts whole exchanges
    // only: if one took 100 coins for 5 gems, 250 spare coins would add 10 gems, not 12.
    if (r.coins_in < cost.coins) return false;
    const int64_t exchanged = (r.coins_in - cost.coins) / progress::kGemExchange.coins;
    return r.gems_in + exchanged * progress::kGemExchange.gems >= cost.gems;
}

// Walks the attempts once and opens a new run whenever the strategy or seed changes from the row
// before. Rows of one run that were split apart would come out as two runs.
std::vector<SeedRun> seed_runs(const std::vector<AttemptRow>& attempts) {
    std::vector<SeedRun> runs;
    int losses = 0;  // in a row, at the current level
    bool level_won = false;
    for (const AttemptRow& a : attempts) {
        if (runs.empty() || runs.back().strategy != a.strategy || runs.back().seed != a.seed)
            runs.push_back({a.strategy, a.seed});
        SeedRun& run = runs.back();
        // Attempt 1 is the only sign of a new level here, so the count of losses restarts with it.
        if (a.attempt == 1) {
            losses = 0;
            level_won = false;
        }
        run.coins_left = a.coins_left;
        run.war_chest_coins += a.war_chest_coins;
        // Coins spent at the war chest lower the balance but are no loss of income, so they are
        // added back. Starting at 100, spending 30 and ending at 150 means 80 came in, and 20
        // gained in the shop make it 100.
        run.coins_in += a.coins - a.coins_start + a.war_chest_coins + a.coins_gained;
        // The shop counts exchanged gems among those gained, so they are taken out again.
        // affords() turns spare coins into gems itself and would otherwise count the same coins
        // twice.
        run.gems_in += a.gems - a.gems_start + a.gems_gained - a.gems_exchanged;
        if (a.seconds > run.longest) {
            run.longest = a.seconds;
            run.longest_level = a.level;
        }
        // Income and longest battle above take in every row; wins, stars and walls are counted
        // only up to the level's first win.
        if (level_won) continue;
        if (a.won) {
            level_won = true;
            ++run.won;
            if (a.attempt <= 2) ++run.within_two;
            if (a.stars == 3) ++run.three_stars;
        } else if (++losses == 3) {
            // Reached on exactly the third loss, so a level lost five times is listed once.
            run.walls.push_back(a.level);
        }
    }
    return runs;
}

const char* yes(bool v) {
    return v ? "yes" : "NO";
}

}  // namespace

// `levels` is the yardstick for every strategy, including one that stopped earlier, so the missing
// levels count against it.
void write_targets(std::ostream& out, const std::vector<AttemptRow>& attempts, int levels) {
    const std::vector<SeedRun> runs = seed_runs(attempts);
    out << "targets over " << levels
        << " levels (a wall: a level lost three times in a row), per strategy and seed:\n";
    for (const SeedRun& r : runs) {
        std::string walls;
        for (int l : r.walls) walls += (walls.empty() ? "" : " ") + std::to_string(l);
        out << "  " << r.strategy << " seed " << r.seed << ": " << r.won << " won, " << r.within_two
            << " within two attempts, three stars on " << r.three_stars
            << ", walls: " << (walls.empty() ? "none" : walls) << "; longest battle "
            << seconds_text(r.longest / 60) << " minutes (level " << r.longest_level
            << "); unspent coins at the end " << r.coins_left << " (" << r.war_chest_coins
            << " spent at the war chest)\n";
    }
    // A strategy without any run yields false, so a target is not reported as met for lack of
    // data.
    auto all_of = [&](std::string_view strategy, auto&& test) {
        bool any = false;
        for (const SeedRun& r : runs) {
            if (r.strategy != strategy) continue;
            any = true;
            if (!test(r)) return false;
        }
        return any;
    };
    // Takes the best seed, or 0 without runs. Weak therefore has to stay below medium's best
    // result, not its average.
    auto won_by = [&](std::string_view strategy) {
        int most = 0;
        for (const SeedRun& r : runs)
            if (r.strategy == strategy) most = std::max(most, r.won);
        return most;
    };
    // The 95 % test is done in whole numbers: of 40 levels, 38 wins give 760 against 760 and pass,
    // while 37 give 740 and fail.
    out << "  strong wins every level within two attempts on every seed: "
        << yes(all_of("strong", [&](const SeedRun& r) { return r.within_two == levels; }))
        << "\n  medium wins at least 95 % of the levels with no wall on every seed: "
        << yes(all_of(
               "medium",
               [&](const SeedRun& r) { return r.won * 20 >= levels * 19 && r.walls.empty(); }))
        << "\n  weak falls behind medium: " << yes(won_by("weak") < won_by("medium")) << "\n";
    // Doubling the stars avoids rounding half of an odd count: of 31 levels, 15 with three stars
    // pass and 16 do not.
    for (Strategy s :
         {Strategy::ArchersOnly, Strategy::OneMelee, Strategy::NoPowerUps, Strategy::NeverShop}) {
        const std::string_view name = strategy_name(s);
        out << "  " << name << " meets a wall and earns three stars on at most half the levels: "
            << yes(all_of(name,
                          [&](const SeedRun& r) {
                              return !r.walls.empty() && r.three_stars * 2 <= levels;
                          }))
            << "\n";
    }
    const UpgradeCost cost = every_upgrade();
    out << "  medium can afford every permanent upgrade by level " << levels
        << " in a straight run (" << cost.coins << " coins and " << cost.gems
        << " gems; the exchange turns spare coins into gems): "
        << yes(all_of("medium", [&](const SeedRun& r) { return affords(r, cost); }));
    std::string earned;
    for (const SeedRun& r : runs)
        if (r.strategy == "medium")
            earned += (earned.empty() ? "" : ", ") + std::string("seed ") + std::to_string(r.seed) +
                      " earned " + std::to_string(r.coins_in) + " coins and " +
                      std::to_string(r.gems_in) + " gems";
    out << (earned.empty() ? "" : " (" + earned + ")") << "\n";
    // max_element returns end() for an empty list, so the line is left out when there are no runs.
    // Among equal values the first run is named.
    const auto most_coins = std::max_element(
        runs.begin(), runs.end(),
        [](const SeedRun& a, const SeedRun& b) { return a.coins_left < b.coins_left; });
    if (most_coins != runs.end())
        out << "  no strategy ends with more than 3000 unspent coins: "
            << yes(most_coins->coins_left <= 3000) << " (the most: " << most_coins->coins_left
            << ", " << most_coins->strategy << " seed " << most_coins->seed << ")\n";
    const auto longest =
        std::max_element(runs.begin(), runs.end(),
                         [](const SeedRun& a, const SeedRun& b) { return a.longest < b.longest; });
    if (longest != runs.end())
        out << "  no battle longer than 6 game-minutes: " << yes(longest->longest <= 6 * 60)
            << " (the longest: " << seconds_text(longest->longest / 60) << " minutes, "
            << longest->strategy << " seed " << longest->seed << " level " << longest->longest_level
            << ")\n";
}

int run_report(const ReportOptions& options) {
    std::filesystem::create_directories(options.out_dir);
    const uint64_t first_seed = options.campaign.seed;
    std::vector<Task> tasks;
    for (Strategy s : kStrategies) tasks.push_back({s, false, first_seed});
    // The first seed is already covered above. Starting from seed 7 with three seeds in all, this
    // adds 8 and 9 for medium and strong, four tasks.
    for (int k = 1; k < options.seeds; ++k)
        for (Strategy s : {Strategy::Medium, Strategy::Strong})
            tasks.push_back({s, false, first_seed + static_cast<uint64_t>(k)});
    if (options.isolated)
        for (Strategy s : kStrategies) tasks.push_back({s, true, first_seed});
    // At most `jobs` workers at once, the longest (the campaigns) first.
    size_t next = 0;
    int running = 0;
    bool failed = false;
    // Fills the free places, then waits for one worker to finish before starting another. `jobs`
    // must be at least 1, or no worker would ever start.
    while (next < tasks.size() || running > 0) {
        while (next < tasks.size() && running < options.jobs) {
            if (start_worker(options, tasks[next++]) < 0) return 1;
            ++running;
        }
        int status = 0;
        if (::wait(&status) < 0) break;
        --running;
        // One failed worker does not stop the others; the failure is reported once all have ended.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    }
    if (failed) {
        std::cerr << "a strategy's campaign failed\n";
        return 1;
    }
    std::vector<AttemptRow> all, isolated, other_seeds;
    // Reading in task order rather than finishing order makes the row order independent of which
    // worker was faster, and keeps each campaign's rows together. Isolated rows stay apart because
    // their levels were not played as one campaign.
    for (const Task& t : tasks)
        if (!collect(options.out_dir, t,
                     t.isolated ? isolated : (t.seed == first_seed ? all : other_seeds)))
            return 1;
    const std::vector<LevelRow> levels = summarize(all);
    {
        // The inner block closes the file here, so it is complete on disk before plot() starts
        // gnuplot.
        std::ofstream out(options.out_dir / "attempts.csv");
        write_attempts_csv(out, all);
    }
    {
        std::ofstream out(options.out_dir / "balance.csv");
        write_levels_csv(out, levels);
    }
    if (!other_seeds.empty()) {
        std::ofstream out(options.out_dir / "seeds.csv");
        write_attempts_csv(out, other_seeds);
    }
    // Collected in memory first, so that summary.txt and the console get the same text.
    std::ostringstream summary;
    write_summary(summary, levels, all);
    {
        std::vector<AttemptRow> every = all;
        every.insert(every.end(), other_seeds.begin(), other_seeds.end());
        // The highest level reached in any campaign serves as the campaign's length for the
        // targets.
        int last = 0;
        for (const AttemptRow& r : every) last = std::max(last, r.level);
        write_targets(summary, every, last);
    }
    {
        std::vector<progress::Chapter> chapters;
        std::vector<units::LevelFile> level_files;
        std::string error;
        // A failure here ends the run before summary.txt is written, though the CSV files above
        // already exist.
        if (!load_campaign(options.campaign.content_dir, chapters, level_files, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        write_chapter_firsts(summary, chapter_firsts(chapters, level_files));
    }
    if (options.isolated) {
        std::ofstream out(options.out_dir / "isolated.csv");
        write_attempts_csv(out, isolated);
        write_isolated_summary(summary, isolated);
    }
    std::ofstream(options.out_dir / "summary.txt") << summary.str();
    std::cout << summary.str();
    // Plotting comes last, and its result becomes the exit code; the tables and the summary are
    // written by then.
    if (options.plot) return plot(options.out_dir);
    return 0;
}

}  // namespace bot
