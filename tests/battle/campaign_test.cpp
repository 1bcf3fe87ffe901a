// The campaign's side of a battle: the stars of a victory on its panel and in the store, the
// highest level reached, the closing panel after the last level, and each chapter's look.
#include "battle/victory_stars.h"
#include "battle_fixture.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/strings.h"
#include "platform/ui.h"

namespace battle::testing {
namespace {

class CampaignTest : public BattleTest {
  protected:
    // Plays level `number` with the stored castle health `castle`: `hits` enemies reach the
    // castle one after another and nothing else comes, so the last arrival wins the level.
    // With a `challenge`, the level has one; `fire` throws a fire power-up before the enemies.
    GameManager& win(int number, int castle, int hits, const json& challenge = nullptr,
                     bool fire = false) {
        if (!engine_) make_engine();
        store().set("castel", castle);
        LevelSpec l{.number = number};
        l.waves = json::array({wave("enemy_sword", hits)});
        l.challenge = challenge;
        GameManager& m = start(l);
        if (fire) {
            tap_ui("PowerUp_FireBtn");
            tap_tile("5", 8);
        }
        seconds(1.1);
        for (int i = 0; i < hits; ++i) {
            send_enemy(kLanes[static_cast<size_t>(i) % kLanes.size()]);
            seconds(0.3);
        }
        return m;
    }
    // The victory panel's stars that are lit, counted from the first.
    int lit_stars() {
        int lit = 0;
        for (int i = 1; i <= 3; ++i) {
            auto* image =
                object("victory_star_" + std::to_string(i)).get_component<platform::Image>();
            if (image->sprite == "hud/star_on.svg") ++lit;
        }
        return lit;
    }
};

// `castle` is the health before the hits, so what is kept is castle - hits.
struct StarCase {
    int castle, hits, stars;
};

TEST_F(CampaignTest, VictoryPanelShowsTheStarsOfTheCastleKept) {
    // An untouched castle gives three stars, even at 1 health. Keeping 2 of 4 (half) or 3 of 5
    // still gives two, while 2 of 5 or 1 of 4 gives one.
    for (StarCase c : {StarCase{4, 0, 3}, StarCase{4, 1, 2}, StarCase{4, 2, 2}, StarCase{4, 3, 1},
                       StarCase{5, 2, 2}, StarCase{5, 3, 1}, StarCase{1, 0, 3}}) {
        SCOPED_TRACE(std::to_string(c.castle) + " health, " + std::to_string(c.hits) + " hits");
        // A new store for each case: the best result is kept, so the 3 stars of the first case
        // would otherwise hide the 2 of the second.
        engine_.reset();
        GameManager& m = win(4, c.castle, c.hits);
        // Stops here if the level wasn't won, since lit_stars() needs the victory panel.
        ASSERT_EQ(m.outcome(), Outcome::Won);
        EXPECT_EQ(m.Health_Castle, c.castle - c.hits);
        EXPECT_EQ(lit_stars(), c.stars);
        EXPECT_EQ(store().get("Stars_4"), c.stars);
    }
}

struct ThirdStarCase {
    bool fire;
    int hits, stars;
};

// A level with a challenge gives its third star only to a battle that kept it with the castle
// untouched; a broken challenge leaves the castle's two stars; "Stars_4" keeps the best.
TEST_F(CampaignTest, TheThirdStarAsksForTheCastleUntouchedAndTheChallengeKept) {
    const json challenge = {{"rule", "no_power_ups"}, {"gems", 5}};
    for (ThirdStarCase c : {ThirdStarCase{false, 0, 3}, ThirdStarCase{true, 0, 2},
                            ThirdStarCase{false, 1, 2}, ThirdStarCase{true, 3, 1}}) {
        SCOPED_TRACE(std::string(c.fire ? "fire, " : "no fire, ") + std::to_string(c.hits) +
                     " hits");
        engine_.reset();
        make_engine();
        GameManager& m = win(4, 4, c.hits, challenge, c.fire);
        ASSERT_EQ(m.outcome(), Outcome::Won);
        EXPECT_EQ(m.tally().power_ups_used, c.fire ? 1 : 0);
        EXPECT_EQ(lit_stars(), c.stars);
        EXPECT_EQ(store().get("Stars_4"), c.stars);
        const std::string result = c.fire ? "campaign.challenge.failed" : "campaign.challenge.paid";
        const std::string reward =
            platform::fill_in(engine().strings().get("campaign.challenge.gems"), "{n}", "5");
        EXPECT_EQ(text_of("txtChallenge"),
                  platform::fill_in(engine().strings().get(result), "{reward}", reward))
            << "the panel tells why the third star was missed or kept";
    }
    // Kept on a replay, the challenge raises the level's stars to three.
    engine_.reset();
    make_engine();
    win(4, 4, 0, challenge, true);
    EXPECT_EQ(store().get("Stars_4"), 2);
    win(4, 4, 0, challenge);
    EXPECT_EQ(store().get("Stars_4"), 3);
}

TEST_F(CampaignTest, EachLevelKeepsItsBestStarsAndADefeatKeepsThemToo) {
    // All the battles in this test share one engine and store, so each result meets the best one
    // so far: 1, then 3, then 2 against 3.
    win(3, 4, 3);
    EXPECT_EQ(store().get("Stars_3"), 1);
    win(3, 4, 0);
    EXPECT_EQ(store().get("Stars_3"), 3) << "a better result raises the stars";
    win(3, 4, 1);
    EXPECT_EQ(lit_stars(), 2) << "the panel shows this result";
    EXPECT_EQ(store().get("Stars_3"), 3) << "a worse result keeps the best";
    // A defeat stores nothing for the level.
    store().set("castel", 1);
    // Two enemies are due but the castle has 1 health, so the first arrival ends the battle while
    // another is still to come. That makes it a defeat.
    LevelSpec l{.number = 3};
    l.waves = json::array({wave("enemy_sword", 2)});
    GameManager& m = start(l);
    seconds(1.1);
    send_enemy("2");
    seconds(0.3);
    ASSERT_EQ(m.outcome(), Outcome::Lost);
    EXPECT_EQ(store().get("Stars_3"), 3);
    EXPECT_FALSE(store().has_key("Stars_4"));
}

struct ReachCase {
    int reached_before, level, reached_after, level_after;
};

TEST_F(CampaignTest, ReplayingAnEarlierLevelNeverLowersTheHighestLevelReached) {
    // Winning level 1 opens 2. Winning 3 with 9 reached leaves 9 and makes 4 the next to play. At
    // 200 both values stop, as there is no level 201.
    for (ReachCase c : {ReachCase{0, 1, 2, 2}, ReachCase{9, 3, 9, 4}, ReachCase{5, 5, 6, 6},
                        ReachCase{199, 199, 200, 200}, ReachCase{200, 200, 200, 200},
                        ReachCase{200, 12, 200, 13}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        engine_.reset();
        make_engine();
        // A 0 stands for a player without the key, so nothing is written.
        if (c.reached_before > 0) store().set("levelReached", c.reached_before);
        store().set("levelG", c.reached_before);
        LevelSpec l{.number = c.level};
        // With no enemies at all, the level is won by itself soon after the first second.
        l.waves = json::array();
        start(l);
        // levelG was set to the highest level reached, so this shows that the start replaced it.
        // The win below moves it on to the next level.
        EXPECT_EQ(store().get("levelG"), c.level) << "the battle holds the level being played";
        seconds(1.2);
        ASSERT_EQ(gm().outcome(), Outcome::Won);
        EXPECT_EQ(store().get("levelReached"), c.reached_after);
        EXPECT_EQ(store().get("levelG"), c.level_after);
    }
}

TEST_F(CampaignTest, WinningTheLastLevelShowsTheEndingOnceThePayoutIsInThenTheMenu) {
    // Level 199 is the counter-example: the same win must leave the ending hidden and the
    // next-level button shown.
    for (int level : {199, 200}) {
        SCOPED_TRACE(level);
        engine_.reset();
        make_engine();
        LevelSpec l{.number = level};
        l.waves = json::array();
        start(l);
        seconds(1.2);
        ASSERT_EQ(gm().outcome(), Outcome::Won);
        platform::GameObject* ending = object("HUD").find_path("PanelEnding");
        ASSERT_NE(ending, nullptr);
        EXPECT_EQ(
            object("HUD").find_path("PanelVictory/PanelVictory_frame/Btn_NextLevel")->active_self(),
            level != 200)
            << "the last level has no next level";
        // This check and the next bracket the moment: still hidden after 5.4 seconds, shown by
        // 6.2. A change to the payout's pace has to be matched here.
        seconds(5.4);  // 50 coins and 5 gems count up
        EXPECT_FALSE(ending->active_self()) << "not before the payout is in";
        seconds(0.8);
        EXPECT_EQ(ending->active_self(), level == 200);
        if (level != 200) continue;
        EXPECT_EQ(text_of("PanelEnding_text"), engine().strings().get("campaign.ending_text"));
        tap_ui("Btn_EndingMenu");
        // Waits for the menu at most 120 frames, which is 2 seconds, and stops as soon as it is
        // there.
        for (int frame = 0; frame < 120 && engine().active_scene_index() != 0; ++frame)
            engine().run_frames(1);
        EXPECT_EQ(engine().active_scene_index(), 0) << "the closing panel leads to the menu";
        EXPECT_EQ(store().get("levelG"), 200);
        EXPECT_EQ(store().get("levelReached"), 200);
    }
}

TEST_F(CampaignTest, EachChapterDrawsItsOwnBattlefield) {
    const std::filesystem::path real = std::filesystem::path(GAME_SOURCE_ROOT) / "content";
    // SetUp() leaves this file out, so the other tests run without chapter looks.
    std::filesystem::copy_file(real / "chapters.json", content_ / "chapters.json");
    struct Look {
        int level;
        const char* background;
        const char* first_tile;  // the second column of lane 1, a grass tile in the scene file
    };
    // Levels 80 and 81 are neighbours with different looks, which pins that chapter border; 81 and
    // 200 share one look.
    for (Look look :
         {Look{1, "battle/background.svg", "battle/tile_grass_dark.svg"},
          Look{21, "battle/looks/desert_background.svg", "battle/looks/desert_tile_dune.svg"},
          Look{55, "battle/looks/autumn_background.svg",
               "battle/looks/autumn_tile_leaves_dark.svg"},
          Look{80, "battle/looks/snow_background.svg", "battle/looks/snow_tile_dark.svg"},
          Look{81, "battle/looks/dusk_background.svg", "battle/looks/dusk_tile_dark.svg"},
          Look{200, "battle/looks/dusk_background.svg", "battle/looks/dusk_tile_dark.svg"}}) {
        SCOPED_TRACE(look.level);
        engine_.reset();
        start(LevelSpec{.number = look.level});
        EXPECT_EQ(object("background").get_component<platform::SpriteRenderer>()->sprite,
                  look.background);
        EXPECT_EQ(tile("1", 2).get_component<platform::SpriteRenderer>()->sprite, look.first_tile);
    }
    // A broken chapter list costs the look, not the battle.
    std::ofstream(content_ / "chapters.json") << "{\"chapters\": [";
    // A new engine, so that the spoiled list is read from disk. Level 21 had the desert look above
    // and must now fall back to the background of the scene file.
    engine_.reset();
    GameManager& m = start(LevelSpec{.number = 21});
    EXPECT_EQ(m.outcome(), Outcome::None);
    EXPECT_EQ(object("background").get_component<platform::SpriteRenderer>()->sprite,
              "battle/background.svg");
}

}  // namespace
}  // namespace battle::testing
