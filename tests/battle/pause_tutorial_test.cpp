// Pause behind its panel, the raised speed, and the tutorial that holds the battle back.
#include "battle_fixture.h"

namespace battle::testing {
namespace {

TEST_F(BattleTest, PauseFreezesTimeOnlyWhenThePanelHasOpened) {
    GameManager& m = start({});
    tap_ui("Btn_Stop");
    EXPECT_TRUE(m.IsStopedGame);
    EXPECT_TRUE(object("PanelStop").active_self());
    EXPECT_EQ(engine().clock().time_scale(), 1);  // the panel's frame is still popping
    seconds(0.5);
    EXPECT_EQ(engine().clock().time_scale(), 0);
    const double game_time = engine().clock().time();
    seconds(2);
    EXPECT_EQ(engine().clock().time(), game_time);
    tap_ui("Btn_Continuation");
    EXPECT_FALSE(m.IsStopedGame);
    EXPECT_FALSE(object("HUD").find_path("PanelStop")->active_self());
    EXPECT_EQ(engine().clock().time_scale(), 1);
}

TEST_F(BattleTest, SpeedButtonTriplesTimeAndIsIgnoredBehindThePausePanel) {
    GameManager& m = start({});
    tap_ui("Btn_Speed");
    EXPECT_EQ(engine().clock().time_scale(), 3);
    EXPECT_TRUE(m.IsDoublespeedgame);
    // At time scale 3 the swordsman's cool-down runs out in a third of its seconds.
    seconds(kCoolDown[1] / 3.0 + 0.05);
    EXPECT_FLOAT_EQ(m.charecter[1].bar->fill_amount(), 0);

    tap_ui("Btn_Stop");
    seconds(0.5);
    ASSERT_EQ(engine().clock().time_scale(), 0);
    m.doubledspeedgame();  // the panel covers the button; the operation itself must not act either
    EXPECT_EQ(engine().clock().time_scale(), 0);
    EXPECT_TRUE(m.IsDoublespeedgame);

    // Resuming from Fast runs at 1 with the flag kept: two presses bring back 3.
    tap_ui("Btn_Continuation");
    EXPECT_EQ(engine().clock().time_scale(), 1);
    tap_ui("Btn_Speed");
    EXPECT_EQ(engine().clock().time_scale(), 1);
    EXPECT_FALSE(m.IsDoublespeedgame);
    tap_ui("Btn_Speed");
    EXPECT_EQ(engine().clock().time_scale(), 3);
}

TEST_F(BattleTest, TutorialPagesHoldBackWavesAndTheBlacksmithUntilTheLastPress) {
    LevelSpec level{
        .iron = 10,
        .tutorial = {"battle.tutorial.welcome", "battle.tutorial.place", "battle.tutorial.iron"}};
    level.waves = json::array({wave("enemy_sword", 1)});
    level.start_delay = 2;
    GameManager& m = start(level);
    EXPECT_TRUE(m.Showtutorial);
    EXPECT_TRUE(object("Paneltuturial").active_self());
    EXPECT_EQ(text_of("txtLady"), engine().strings().get("battle.tutorial.welcome"));
    seconds(20);
    EXPECT_EQ(text_of("txtCountEnemy"), "1");  // shown during the tutorial already
    EXPECT_TRUE(scene().find_all_with_tag("enemy").empty());
    EXPECT_EQ(GameManager::irons, 10);  // no deliveries yet
    tap_ui("Btn_nextTutrials");
    EXPECT_EQ(text_of("txtLady"), engine().strings().get("battle.tutorial.place"));
    tap_ui("Btn_nextTutrials");
    EXPECT_TRUE(m.Showtutorial);
    tap_ui("Btn_nextTutrials");
    EXPECT_FALSE(m.Showtutorial);
    EXPECT_FALSE(object("HUD").find_path("Paneltuturial")->active_self());
    // The start delay and the first delivery count from the end of the tutorial.
    seconds(1.8);
    EXPECT_TRUE(scene().find_all_with_tag("enemy").empty());
    seconds(0.4);
    EXPECT_EQ(scene().find_all_with_tag("enemy").size(), 1u);
    seconds(4);
    EXPECT_EQ(GameManager::irons, 11);  // one delivery of "LvL_Smith" = 1 after 6 s
    // Cool-downs ran during the pages.
    EXPECT_FLOAT_EQ(m.charecter[1].bar->fill_amount(), 0);
}

}  // namespace
}  // namespace battle::testing

namespace battle::testing {
namespace {

TEST_F(BattleTest, TutorialFlagWithoutPagesStartsTheWavesOnce) {
    json doc = level_document({.number = 2});
    doc["battle"]["Showtutorial"] = true;
    doc["enemy"] = json::array({wave("enemy_sword", 3)});
    doc["Start_Fight_Time"] = 1;
    doc["wavs"] = {0.5};
    write_json(content_ / "levels/level_02.json", doc);
    make_engine();
    engine().load_scene(2);
    engine().run_frames(1);
    EXPECT_FALSE(gm().Showtutorial);
    EXPECT_FALSE(object("HUD").find_path("Paneltuturial")->active_self());
    seconds(3);
    EXPECT_EQ(scene().find_all_with_tag("enemy").size(), 3u);
}

}  // namespace
}  // namespace battle::testing
