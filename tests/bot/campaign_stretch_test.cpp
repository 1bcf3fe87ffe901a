// The bot plays the first levels of the real campaign headless at 60 Hz, through taps only, with
// each strategy; the runner carries the economy from level to level through the shop; the
// report writes what the runner saw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "battle/game_manager.h"
#include "campaign.h"
#include "chapter_firsts.h"
#include "progress/campaign.h"
#include "progress/keys.h"
#include "report.h"
#include "units/level_file.h"

namespace {

using namespace bot;

CampaignOptions stretch(Strategy s, int levels = STRETCH_LEVELS) {
    CampaignOptions o;
    o.strategy = s;
    o.seed = 5;
    o.last_level = levels;
    o.max_attempts = 2;
    return o;
}

// Coins a battle pays: the victory payout of its level and what its challenge paid, or the 5
// of a defeat.
int payout_coins(const AttemptRow& r) {
    return r.won ? battle::GameManager::victory_payout(r.level).first + r.challenge_coins : 5;
}
int payout_gems(const AttemptRow& r) {
    return r.won ? battle::GameManager::victory_payout(r.level).second + r.challenge_gems : 0;
}

// What the campaign's level offers, as the masks of AttemptRow: bit k for the soldier of roster
// index k; whether it offers any power-up.
struct Offered {
    int cards = 0;
    bool power_ups = false;
};

Offered offered_on(int level) {
    const units::LevelFileResult file =
        units::load_level_file(std::filesystem::path(GAME_SOURCE_ROOT) / "content" /
                                   units::level_file_name("levels", level),
                               "level");
    Offered o;
    if (!file.ok()) return o;
    for (const std::string& card : file.value.offer.soldiers)
        for (size_t k = 0; k < progress::kSoldiers.size(); ++k)
            if (progress::kSoldiers[k].type == card) o.cards |= 1 << k;
    o.power_ups = !file.value.offer.power_ups.empty();
    return o;
}

class CampaignStretch : public ::testing::TestWithParam<Strategy> {};

// What each narrow plan keeps to at every attempt: the soldier cards it may place (bit k for
// roster index k), whether it fires power-ups, whether it buys in the shop.
struct Habit {
    int cards = 0b111111;
    bool power_ups = true;
    bool shops = true;
};

Habit habit_of(Strategy s) {
    switch (s) {
        case Strategy::ArchersOnly:
            return {.cards = 0b000001};
        case Strategy::OneMelee:
            return {.cards = 0b000010};
        case Strategy::Weak:
        case Strategy::NoPowerUps:
            return {.power_ups = false};
        case Strategy::NeverShop:
            return {.shops = false};
        case Strategy::Medium:
        case Strategy::Strong:
            break;
    }
    return {};
}

// Every battle ends in an outcome, the levels come in order, and what the shop took and the
// next battle paid is exactly what the wallet shows after it: nothing is lost between scenes.
TEST_P(CampaignStretch, PlaysLevelsInOrderAndCarriesTheWallet) {
    const CampaignResult result = run_campaign(stretch(GetParam()));
    ASSERT_FALSE(result.rows.empty());
    EXPECT_EQ(result.rows.front().level, 1);
    int coins = 0, gems = 0;
    for (size_t i = 0; i < result.rows.size(); ++i) {
        const AttemptRow& r = result.rows[i];
        SCOPED_TRACE("level " + std::to_string(r.level) + " attempt " + std::to_string(r.attempt));
        EXPECT_TRUE(r.finished) << "the battle reached its victory or defeat panel";
        EXPECT_GT(r.frames, 60 * 20) << "a battle lasts longer than its first waves' delay";
        EXPECT_GT(r.placed, 0) << "soldiers were placed by taps";
        const Habit habit = habit_of(GetParam());
        EXPECT_EQ(r.cards_used & ~habit.cards, 0) << "cards placed: " << r.cards_used;
        const Offered offer = offered_on(r.level);
        EXPECT_EQ(r.cards_used & ~offer.cards, 0) << "only the cards the level offers";
        if (!offer.power_ups) {
            EXPECT_EQ(r.power_ups, 0) << "no power-up where the level offers none";
        }
        if (!habit.power_ups) {
            EXPECT_EQ(r.power_ups, 0);
        }
        if (!habit.shops) {
            EXPECT_EQ(r.bought, 0);
        }
        if (i > 0) {
            const AttemptRow& before = result.rows[i - 1];
            EXPECT_EQ(r.level, before.won ? before.level + 1 : before.level);
            EXPECT_EQ(r.attempt, before.won ? 1 : before.attempt + 1);
        }
        EXPECT_EQ(r.coins_start, coins);
        EXPECT_EQ(r.gems_start, gems);
        EXPECT_EQ(r.coins, coins + payout_coins(r) - r.war_chest_coins);
        EXPECT_EQ(r.gems, gems + payout_gems(r));
        coins = r.coins - r.coins_spent + r.coins_gained;
        gems = r.gems - r.gems_spent + r.gems_gained;
        EXPECT_EQ(r.coins_left, coins);
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, CampaignStretch, ::testing::ValuesIn(kStrategies),
                         [](const auto& param_info) {
                             // A test's name takes no hyphen.
                             std::string name(strategy_name(param_info.param));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The strong strategy wins the opening levels at the first attempt and shops once the shop
// opens (from level 3): the levels load, play and pay.
TEST(CampaignRunner, StrongWinsTheOpeningAndShops) {
    const CampaignResult result = run_campaign(stretch(Strategy::Strong));
    EXPECT_EQ(result.levels_won, STRETCH_LEVELS);
    EXPECT_EQ(result.walls, 0);
    int bought = 0, castle_lost = 0;
    for (const AttemptRow& r : result.rows) {
        EXPECT_TRUE(r.won) << "level " << r.level;
        bought += r.bought;
        castle_lost += r.castle_start - r.castle_left;
        EXPECT_GE(r.pickups, 1) << "the strong strategy taps iron pickups";
    }
    EXPECT_GT(bought, 0) << "coins were spent in the shop";
    EXPECT_LT(castle_lost, STRETCH_LEVELS * 5);
}

// The same seed plays the same campaign, attempt for attempt.
TEST(CampaignRunner, SameSeedSameCampaign) {
    const CampaignResult a = run_campaign(stretch(Strategy::Medium, 2));
    const CampaignResult b = run_campaign(stretch(Strategy::Medium, 2));
    std::ostringstream ta, tb;
    write_attempts_csv(ta, a.rows);
    write_attempts_csv(tb, b.rows);
    EXPECT_EQ(ta.str(), tb.str());
    EXPECT_EQ(a.frames, b.frames);
}

// A level file that cannot be read is a level that never ends in an outcome: the runner records
// its attempts as unfinished, goes past it and plays the next level to its end; nothing stops or
// crashes.
TEST(CampaignRunner, GoesPastABrokenLevel) {
    const std::filesystem::path content =
        std::filesystem::temp_directory_path() / ("bot_broken_level_" + std::to_string(::getpid()));
    std::filesystem::remove_all(content);
    std::filesystem::copy(std::filesystem::path(GAME_SOURCE_ROOT) / "content", content,
                          std::filesystem::copy_options::recursive);
    std::ofstream(content / "levels/level_02.json") << "{ \"level\": 2, \"enemy\": [";
    CampaignOptions options = stretch(Strategy::Strong, 3);
    options.content_dir = content;
    const CampaignResult result = run_campaign(options);
    std::filesystem::remove_all(content);

    std::map<int, std::vector<AttemptRow>> by_level;
    for (const AttemptRow& r : result.rows) by_level[r.level].push_back(r);
    ASSERT_EQ(by_level[2].size(), 2u) << "two attempts, as allowed";
    for (const AttemptRow& r : by_level[2]) {
        EXPECT_FALSE(r.finished);
        EXPECT_FALSE(r.won);
    }
    ASSERT_FALSE(by_level[3].empty());
    EXPECT_TRUE(by_level[3].front().finished) << "the level after it is played to an outcome";
    EXPECT_GT(by_level[3].front().frames, 60 * 20);
    EXPECT_GE(result.walls, 1);
}

// The report plays every strategy in its own processes and writes its files and the summary;
// the attempts file reads back as it was written.
TEST(BalanceReport, WritesEveryStrategysLevels) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bot_report_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ReportOptions options;
    options.out_dir = dir;
    options.campaign = stretch(Strategy::Weak, 1);
    options.plot = false;
    options.seeds = 2;
    ASSERT_EQ(run_report(options), 0);

    std::ifstream attempts(dir / "attempts.csv");
    std::vector<AttemptRow> rows;
    std::string error;
    ASSERT_TRUE(read_attempts_csv(attempts, rows, error)) << error;
    std::map<std::string, int> per_strategy;
    for (const AttemptRow& r : rows) {
        EXPECT_EQ(r.level, 1);
        ++per_strategy[r.strategy];
    }
    for (Strategy s : kStrategies) EXPECT_GE(per_strategy[std::string(strategy_name(s))], 1);

    std::ostringstream again;
    write_attempts_csv(again, rows);
    std::ifstream original(dir / "attempts.csv");
    EXPECT_EQ(again.str(), std::string(std::istreambuf_iterator<char>(original), {}));

    std::ifstream levels(dir / "balance.csv");
    int lines = 0;
    for (std::string line; std::getline(levels, line);) ++lines;
    EXPECT_EQ(lines, 1 + static_cast<int>(kStrategies.size())) << "a header, then one line each";
    std::ifstream isolated_file(dir / "isolated.csv");
    std::vector<AttemptRow> isolated;
    ASSERT_TRUE(read_attempts_csv(isolated_file, isolated, error)) << error;
    EXPECT_EQ(isolated.size(), kStrategies.size()) << "level 1 alone, once per strategy";
    std::ifstream summary(dir / "summary.txt");
    const std::string text(std::istreambuf_iterator<char>(summary), {});
    for (Strategy s : kStrategies)
        EXPECT_NE(text.find(std::string(strategy_name(s)) + ": "), std::string::npos);
    // The mixed skills played the next seed too, written apart from the first seed's tables.
    std::ifstream seeds_file(dir / "seeds.csv");
    std::vector<AttemptRow> seeds;
    ASSERT_TRUE(read_attempts_csv(seeds_file, seeds, error)) << error;
    std::map<std::string, int> second_seed;
    for (const AttemptRow& r : seeds) {
        EXPECT_EQ(r.seed, 6);
        ++second_seed[r.strategy];
    }
    EXPECT_EQ(second_seed, (std::map<std::string, int>{{"medium", 1}, {"strong", 1}}));
    EXPECT_NE(text.find("strong seed 6: "), std::string::npos);
    std::filesystem::remove_all(dir);
}

// The targets read the attempts as the runner makes them: a wall is a level lost three times in
// a row, a win at the third attempt is not within two, three stars are the victory panel's (the
// whole castle and the challenge kept).
TEST(BalanceReport, TargetsCountWallsRetriesAndStars) {
    auto attempt = [](const char* strategy, int seed, int level, int number, bool won,
                      int castle_left = 5, bool challenge_kept = true) {
        AttemptRow r;
        r.strategy = strategy;
        r.seed = seed;
        r.level = level;
        r.attempt = number;
        r.won = won;
        r.castle_start = 5;
        r.castle_left = won ? castle_left : 0;
        r.stars = won ? progress::stars_for(5, castle_left, challenge_kept) : 0;
        r.seconds = 60.0 * level;
        return r;
    };
    const std::vector<AttemptRow> rows{
        // Strong: level 2 won at the third attempt on seed 2; on seed 1 its challenge broken,
        // the whole castle earns two stars.
        attempt("strong", 1, 1, 1, true),
        attempt("strong", 1, 2, 1, true, 5, false),
        attempt("strong", 2, 1, 1, true),
        attempt("strong", 2, 2, 1, false),
        attempt("strong", 2, 2, 2, false),
        attempt("strong", 2, 2, 3, true, 2),
        // Medium: both levels at once, one with castle lost.
        attempt("medium", 1, 1, 1, true, 4),
        attempt("medium", 1, 2, 1, true),
        attempt("weak", 1, 1, 1, true),
        attempt("weak", 1, 2, 1, false),
        attempt("weak", 1, 2, 2, false),
        // Archers only: a wall at level 1, three stars on the other, half the levels.
        attempt("archers-only", 1, 1, 1, false),
        attempt("archers-only", 1, 1, 2, false),
        attempt("archers-only", 1, 1, 3, false),
        attempt("archers-only", 1, 2, 1, true),
        // One melee card: lost twice, won: no wall.
        attempt("one-melee", 1, 1, 1, false),
        attempt("one-melee", 1, 1, 2, false),
        attempt("one-melee", 1, 1, 3, true, 1),
        attempt("one-melee", 1, 2, 1, true, 3),
    };
    std::ostringstream out;
    write_targets(out, rows, 2);
    const std::string text = out.str();
    for (const char* line : {
             "strong seed 1: 2 won, 2 within two attempts, three stars on 1, walls: none",
             "strong seed 2: 2 won, 1 within two attempts, three stars on 1, walls: none",
             "medium seed 1: 2 won, 2 within two attempts, three stars on 1, walls: none",
             "weak seed 1: 1 won, 1 within two attempts, three stars on 1, walls: none",
             "archers-only seed 1: 1 won, 1 within two attempts, three stars on 1, walls: 1;",
             "one-melee seed 1: 2 won, 1 within two attempts, three stars on 0, walls: none",
             "strong wins every level within two attempts on every seed: NO",
             "medium wins at least 95 % of the levels with no wall on every seed: yes",
             "weak falls behind medium: yes",
             "archers-only meets a wall and earns three stars on at most half the levels: yes",
             "one-melee meets a wall and earns three stars on at most half the levels: NO",
             // A strategy that did not play meets nothing.
             "never-shop meets a wall and earns three stars on at most half the levels: NO",
             "no battle longer than 6 game-minutes: yes (the longest: 2.00 minutes",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// The economy's lines: the coins each run leaves unspent, and whether what medium earned pays
// every permanent upgrade (coins beyond the coin upgrades going to the exchange).
TEST(BalanceReport, TargetsTellUnspentCoinsAndWhetherMediumAffordsTheUpgrades) {
    auto last = [](const char* strategy, int seed, int coins_in, int gems_in, int left) {
        AttemptRow r;
        r.strategy = strategy;
        r.seed = seed;
        r.level = 1;
        r.attempt = 1;
        r.won = true;
        r.coins_start = 100;
        r.coins = 100 + coins_in - 40;  // 40 went to the war chest during the battle
        r.war_chest_coins = 40;
        r.gems_start = 10;
        r.gems = 10 + gems_in;
        r.coins_left = left;
        return r;
    };
    const std::vector<AttemptRow> rich{last("medium", 1, 1'000'000, 1'000'000, 700),
                                       last("weak", 1, 5'000, 0, 3'500)};
    std::ostringstream out;
    write_targets(out, rich, 1);
    const std::string text = out.str();
    for (const char* line : {
             "medium seed 1: 1 won, 1 within two attempts, three stars on 0, walls: none; "
             "longest battle 0.00 minutes (level 0); unspent coins at the end 700 (40 spent at "
             "the war chest)",
             "(seed 1 earned 1000000 coins and 1000000 gems)",
             "no strategy ends with more than 3000 unspent coins: NO (the most: 3500, weak seed 1)",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("medium can afford every permanent upgrade by level 1"), std::string::npos);
    EXPECT_NE(text.find("exchange turns spare coins into gems): yes"), std::string::npos) << text;

    // Without a gem earned, a million coins still pay the gem upgrades through the exchange; ten
    // coins pay nothing. Runs that end with 3000 coins at most keep the limit.
    const std::vector<AttemptRow> poor{last("medium", 1, 1'000'000, 0, 0),
                                       last("medium", 2, 1'000'000, 1'000'000, 3'000)};
    out.str("");
    write_targets(out, poor, 1);
    const std::string short_text = out.str();
    EXPECT_NE(short_text.find("exchange turns spare coins into gems): yes"), std::string::npos)
        << "a million spare coins buy the gems: " << short_text;
    const std::vector<AttemptRow> none{last("medium", 1, 10, 0, 0)};
    out.str("");
    write_targets(out, none, 1);
    EXPECT_NE(out.str().find("exchange turns spare coins into gems): NO"), std::string::npos)
        << out.str();
    EXPECT_NE(short_text.find("no strategy ends with more than 3000 unspent coins: yes"),
              std::string::npos)
        << short_text;
}

TEST(BalanceReport, RefusesAForeignAttemptsFile) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"no header", "weak,1,1\n"},
        {"short line", "HEADER\nweak,1,1\n"},
        {"not a number", "HEADER\nROW\n"},
    };
    std::ostringstream good;
    write_attempts_csv(good, {AttemptRow{}});
    const std::string header = good.str().substr(0, good.str().find('\n'));
    std::string row = good.str().substr(header.size() + 1);
    row = row.substr(0, row.find('\n'));
    row.replace(row.find(",0,"), 3, ",x,");
    for (auto [name, text] : cases) {
        SCOPED_TRACE(name);
        for (auto [key, value] : {std::pair{"HEADER", header}, std::pair{"ROW", row}})
            if (auto at = text.find(key); at != std::string::npos)
                text.replace(at, std::string(key).size(), value);
        std::istringstream in(text);
        std::vector<AttemptRow> rows;
        std::string error;
        EXPECT_FALSE(read_attempts_csv(in, rows, error));
        EXPECT_FALSE(error.empty());
    }
}

// The report's list of what each chapter brings first, on a campaign of three small levels: a
// level without an offer offers every card and power-up, a kind met in an earlier chapter is
// not new again, a boss is named as one, and a chapter with nothing new fails the target.
TEST(BalanceReport, ListsWhatEachChapterIntroducesFirst) {
    auto level = [](int number, std::vector<std::string> kinds, bool offer) {
        units::LevelFile l;
        l.level = number;
        l.offer.given = offer;
        if (offer) l.offer = {true, {"arrowman"}, {"fire"}};
        for (const std::string& kind : kinds) l.enemy.push_back({.kind = kind});
        return l;
    };
    std::vector<progress::Chapter> chapters(3);
    chapters[0].first_level = 1;
    chapters[0].last_level = 1;
    chapters[1].first_level = 2;
    chapters[1].last_level = 2;
    chapters[2].first_level = 3;
    chapters[2].last_level = 3;
    // Out of order on purpose: chapters read their levels by number.
    const std::vector<units::LevelFile> levels{
        level(3, {"enemy_sword"}, true),
        level(1, {"enemy_sword"}, true),
        level(2, {"enemy_sword", "enemy_boss_2"}, false),
    };
    const std::vector<ChapterFirsts> list = chapter_firsts(chapters, levels);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].firsts,
              (std::vector<std::string>{"card arrowman (level 1)", "power-up fire (level 1)",
                                        "enemy enemy_sword (level 1)"}));
    ASSERT_FALSE(list[1].firsts.empty());
    EXPECT_EQ(list[1].firsts.front(), "card swordman (level 2)");
    EXPECT_EQ(list[1].firsts.back(), "boss enemy_boss_2 (level 2)");
    EXPECT_EQ(std::count_if(list[1].firsts.begin(), list[1].firsts.end(),
                            [](const std::string& f) { return f.rfind("power-up", 0) == 0; }),
              2)
        << "the two power-ups the first level did not offer";
    EXPECT_TRUE(list[2].firsts.empty());
    std::ostringstream out;
    write_chapter_firsts(out, list);
    EXPECT_NE(out.str().find("chapter 3 (levels 3-3): NOTHING NEW"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("every chapter introduces something new: NO"), std::string::npos);
    std::ostringstream two;
    write_chapter_firsts(two, {list[0], list[1]});
    EXPECT_NE(two.str().find("every chapter introduces something new: yes"), std::string::npos);
}

}  // namespace
