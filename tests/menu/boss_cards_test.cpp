// The chapters' bosses on the information panel's enemies' page, in the real menu scene: one
// thumbnail and card per boss of the roster, veiled until the boss was met, then its phases as
// the roster gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "menu/boss_card.h"
#include "menu_fixture.h"
#include "platform/strings.h"
#include "progress/keys.h"

using menu_test::MenuScene;
using nlohmann::json;

namespace {

// Paths from the canvas root down to the cards, with the slash at the end because card names are
// appended directly. Ordinary enemies' cards live under it too, as the last test relies on.
const std::string kCards =
    "Canvas/panelInfoSolders/panelInfoSolders_body/page_enemies/cards_enemies/";

// The bosses of the roster table, by chapter.
std::vector<json> roster_bosses() {
    // Read from the source tree, apart from the menu under test, so the expected values follow the
    // table when it is edited. A missing or malformed file makes the parse throw, which fails the
    // calling test.
    std::ifstream in(std::filesystem::path(GAME_SOURCE_ROOT) / "content/roster.json");
    const json roster = json::parse(in);
    std::vector<json> bosses;
    // The presence of the "boss" key decides, whatever its value, and the bosses keep the order of
    // the file.
    for (const json& kind : roster.at("enemy_kinds"))
        if (kind.contains("boss")) bosses.push_back(kind);
    return bosses;
}

// The tab can be tapped only once the panel shows it, so the waits between the taps matter: 0.6 s
// is 36 frames at 60 Hz. A tap that finds nothing records a failure but does not stop this helper.
void open_enemies_page(MenuScene& m) {
    m.tap("btn_info");
    m.seconds(0.6);
    m.tap("tab_enemies");
    m.seconds(0.5);
}

// A full path, as the fixture's lookups by path need.
std::string card_of(const json& boss) {
    return kCards + "card_" + boss.at("kind").get<std::string>();
}

// A bare name, since taps find elements by name; callers that read the thumbnail's picture put the
// page's path in front.
std::string thumb_of(const json& boss) {
    return "thumb_" + boss.at("kind").get<std::string>();
}

// The shown phase rows of a card: (icon picture, line), top to bottom.
std::vector<std::pair<std::string, std::string>> shown_phases(MenuScene& m, const json& boss) {
    std::vector<std::pair<platform::GameObject*, float>> rows;
    // Each row's own switch is read, not whether it can be seen, so an empty result means the rows
    // themselves are off and not merely that their card is hidden.
    for (platform::GameObject* row : m.must(card_of(boss) + "/phases").children())
        if (row->active_self())
            rows.emplace_back(row,
                              row->get_component<platform::RectTransform>()->canvas_center().y);
    // Order on screen is taken from the position, not from the order of the children; the larger y
    // is higher up.
    std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.second > b.second; });
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [row, y] : rows)
        out.emplace_back(row->find_child("icon")->get_component<platform::Image>()->sprite,
                         row->find_child("line")->get_component<platform::Text>()->text);
    return out;
}

}  // namespace

TEST(BossCards, ThePageHasACardForEachBossOfTheRosterAndNoOther) {
    MenuScene m;
    std::set<std::string> expected_thumbs, expected_cards;
    for (const json& b : roster_bosses()) {
        expected_thumbs.insert(thumb_of(b));
        expected_cards.insert("card_" + b.at("kind").get<std::string>());
    }
    // A fixed count, because the comparisons below take both names from the roster and would still
    // agree if a boss vanished from it. Two bosses sharing a kind would also fall short here, as
    // the set merges them.
    ASSERT_EQ(expected_thumbs.size(), 10u);
    std::set<std::string> thumbs;
    // Thumbnails are picked by their component and not by name, so a boss thumbnail with an
    // unexpected name shows up as a difference.
    for (platform::GameObject* o :
         m.must("Canvas/panelInfoSolders/panelInfoSolders_body/page_enemies").children())
        if (o->get_component<menu::boss_card>()) thumbs.insert(o->name());
    EXPECT_EQ(thumbs, expected_thumbs);
    // Each card is one of the enemies' list, so choosing another card puts it away.
    std::set<std::string> listed;
    // The list may hold other enemies' cards as well; only the bosses' are kept for the
    // comparison.
    for (const platform::ObjectRef& card : m.manager().CardEnemes)
        if (expected_cards.count(card->name())) listed.insert(card->name());
    EXPECT_EQ(listed, expected_cards);
}

TEST(BossCards, AMetBossShowsItsNameAndThePhasesTheRosterGives) {
    MenuScene m(3, [](platform::ProgressStore& s) {
        for (int i = 1; i <= 10; ++i) s.set(progress::boss_met_key(i), 1);
    });
    open_enemies_page(m);
    const auto& strings = m.e().strings();
    for (const json& boss : roster_bosses()) {
        SCOPED_TRACE(boss.at("kind").get<std::string>());
        // The cards are opened one after another without closing the last, so each tap also has to
        // replace the card before it.
        m.tap(thumb_of(boss));
        m.seconds(0.5);
        ASSERT_TRUE(m.shown(card_of(boss)));
        const json& fight = boss.at("unit").at("boss");
        EXPECT_EQ(m.text(card_of(boss) + "/name"),
                  strings.get(fight.at("name_key").get<std::string>()));
        EXPECT_FALSE(m.shown(card_of(boss) + "/locked_note"));
        EXPECT_EQ(m.sprite("Canvas/panelInfoSolders/panelInfoSolders_body/page_enemies/" +
                           thumb_of(boss)),
                  "cards/thumb_" + boss.at("kind").get<std::string>() + ".svg");

        const auto phases = shown_phases(m, boss);
        const auto& shares = fight.at("thresholds");
        const auto& abilities = fight.at("abilities");
        // Stops the test before the loop indexes past either list; phase i pairs the i-th
        // threshold with the i-th ability.
        ASSERT_EQ(phases.size(), shares.size());
        for (size_t i = 0; i < phases.size(); ++i) {
            const std::string ability = abilities[i].get<std::string>();
            const auto& [icon, line] = phases[i];
            EXPECT_EQ(icon, "cards/phase_" + ability + ".svg") << i;
            // Shares are fractions, and rounding matters: 0.29 * 100 comes out just under 29 as a
            // double, which a plain cast would cut to 28.
            const long percent = std::lround(shares[i].get<double>() * 100);
            // The Arabic percent sign must follow the digits directly, so another number in the
            // line, such as a minion count, does not pass for the share.
            EXPECT_NE(line.find(std::to_string(percent) + "\u066A"), std::string::npos) << line;
            EXPECT_EQ(line.find('{'), std::string::npos) << "a mark left unfilled: " << line;
            // The minion fields are read for this ability alone, since at() throws on a missing
            // key.
            if (ability == "summon") {
                const std::string minion = fight.at("minion").at("template").get<std::string>();
                EXPECT_NE(line.find(strings.get("menu.card." + minion + ".name")),
                          std::string::npos)
                    << line;
                EXPECT_NE(line.find(std::to_string(fight.at("minion_count").get<int>())),
                          std::string::npos)
                    << line;
            }
        }
    }
}

// Which bosses a save has met: those that stood on the field, and those whose level was won
// before meetings were stored; a level only reached is not a meeting.
TEST(BossCards, ABossStaysVeiledUntilMet) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> store;
        std::set<int> met;
    };
    // With 20 levels to a chapter, bosses stand at levels 20, 40 and so on. Reaching 41 means 20
    // and 40 are won, hence bosses 1 and 2; reaching 60 leaves level 60 unwon, so boss 3 counts
    // only through its own key.
    const std::vector<Case> cases{
        {"a new save", {}, {}},
        {"chapter 1's level reached, not won", {{"levelReached", 20}}, {}},
        {"chapters 1 and 2 won", {{"levelReached", 41}}, {1, 2}},
        {"chapter 3's boss met, its level lost",
         {{"levelReached", 60}, {"BossMet_3", 1}},
         {1, 2, 3}},
    };
    const auto bosses = roster_bosses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case keeps one save from leaking into the next. The seed runs
        // inside the constructor, so capturing the case by reference is enough.
        MenuScene m(3, [&c](platform::ProgressStore& s) {
            for (const auto& [key, value] : c.store) s.set(key, value);
        });
        open_enemies_page(m);
        const auto& strings = m.e().strings();
        for (const json& boss : bosses) {
            const int number = boss.at("boss").get<int>();
            const bool met = c.met.count(number) != 0;
            SCOPED_TRACE(number);
            m.tap(thumb_of(boss));
            m.seconds(0.5);
            // Comparing with !met checks both directions at once: the veil is there for an unmet
            // boss and gone for a met one.
            EXPECT_EQ(m.sprite("Canvas/panelInfoSolders/panelInfoSolders_body/page_enemies/" +
                               thumb_of(boss)) == "cards/thumb_boss_locked.svg",
                      !met);
            EXPECT_EQ(m.sprite(card_of(boss) + "/picture") == "cards/boss_locked.svg", !met);
            EXPECT_EQ(m.text(card_of(boss) + "/name"),
                      strings.get(met ? boss.at("unit").at("boss").at("name_key").get<std::string>()
                                      : std::string("menu.boss.unknown")));
            EXPECT_EQ(m.shown(card_of(boss) + "/locked_note"), !met);
            EXPECT_EQ(shown_phases(m, boss).empty(), !met);
            if (!met) {
                // The note has to name the boss's own number, which tells the player which one is
                // still to be met.
                EXPECT_NE(m.text(card_of(boss) + "/locked_note").find(std::to_string(number)),
                          std::string::npos);
            }
        }
    }
}

// Choosing an ordinary enemy after a boss puts the boss's card away, and the other way round.
TEST(BossCards, ABossCardTakesTurnsWithTheOtherEnemyCards) {
    // Nothing is seeded, so the boss is unmet here: a veiled card must open and give way like the
    // others.
    MenuScene m;
    open_enemies_page(m);
    const json boss = roster_bosses().front();
    m.tap(thumb_of(boss));
    EXPECT_TRUE(m.shown(card_of(boss)));
    EXPECT_FALSE(m.shown(kCards + "card_enemy_sword"));
    m.tap("thumb_enemy_sword");
    EXPECT_FALSE(m.shown(card_of(boss)));
    EXPECT_TRUE(m.shown(kCards + "card_enemy_sword"));
}
