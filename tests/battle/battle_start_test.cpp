// The battle's start: values loaded and stored, the display filled, broken level files.
#include "battle_fixture.h"

namespace battle::testing {
namespace {

// No engine exists yet, so start() makes one; data_dir_ is empty, which gives it a fresh store,
// and each stored value checked below was written by the level's own start.
TEST_F(BattleTest, FreshStoreStartSeedsStocksCastleAndLevel) {
    GameManager& m = start({.number = 3, .iron = 75, .castle = 7});
    EXPECT_EQ(GameManager::irons, 75);
    EXPECT_EQ(store().get("PowerUp_Fire"), 10);
    EXPECT_EQ(store().get("PowerUp_Arrow"), 5);
    EXPECT_EQ(store().get("PowerUp_horse"), 3);
    // No "castel" yet: the level's default is stored and the label keeps the scene's text.
    EXPECT_EQ(store().get("castel"), 7);
    EXPECT_EQ(text_of("casteltxt"), "5");
    EXPECT_EQ(store().get("levelG"), 3);
    EXPECT_EQ(text_of("txtlevel"), "3");
    EXPECT_EQ(text_of("amount_fire"), "10");
    EXPECT_EQ(text_of("amount_horse"), "3");
    // object() throws for a hidden object, so the panel is reached by its path from the shown HUD.
    // It stays hidden because the level lists no tutorial pages.
    EXPECT_FALSE(object("HUD").find_path("Paneltuturial")->active_self());
    // Every type starts on a full cool-down, one frame of which has run.
    for (size_t i = 0; i < m.charecter.size(); ++i)
        EXPECT_NEAR(m.charecter[i].bar->fill_amount(), 1 - (1.0 / 60) / kCoolDown[i], 1e-5)
            << m.charecter[i].name_;
    EXPECT_EQ(text_of("cost_darvenor"), std::to_string(kCost[5]));
    EXPECT_EQ(engine().clock().time_scale(), 1);
}

// The engine is made first so that the store can be filled before the level reads it. The stored
// castle health 9 beats the file's 4, while levelG goes the other way: 7 gives way to the level
// just started.
TEST_F(BattleTest, StoredValuesWinOverDefaultsAndReplayOverwritesLevel) {
    make_engine();
    store().set("castel", 9);
    store().set("PowerUp_Fire", 2);
    store().set("levelG", 7);
    GameManager& m = start({.number = 2, .castle = 4});
    EXPECT_EQ(m.Health_Castle, 9);
    EXPECT_EQ(text_of("casteltxt"), "9");
    EXPECT_EQ(m.powerup[0].Amount, 2);
    EXPECT_EQ(store().get("levelG"), 2);
}

TEST_F(BattleTest, EnemyCountIsShownAndCorrectedAfterOneSecond) {
    // The counts add up to 3 + 0 + 2 = 5, an empty wave adding nothing. The 30 second delay keeps
    // the fight from starting while the count is read.
    start({.waves =
               json::array({wave("enemy_sword", 3), wave("enemy_axe", 0), wave("enemy_spear", 2)}),
           .start_delay = 30});
    seconds(1.1);
    EXPECT_EQ(text_of("txtCountEnemy"), "5");
    EXPECT_EQ(level_manager().SumSoldiers, 5);
}

// The scene is loaded by hand because start() dereferences the battle manager, which a refused
// level need not have. Coin and levelG show that the failed load left the stored progress alone.
TEST_F(BattleTest, BrokenLevelFileNamesFileAndFieldAndReturnsToMenu) {
    make_engine();
    store().set("Coin", 42);
    json doc = level_document({.number = 4});
    doc["wavs"] = "soon";
    write_json(content_ / "levels/level_04.json", doc);
    engine().load_scene(4);
    engine().run_frames(2);
    ASSERT_FALSE(engine().notices().empty());
    EXPECT_NE(engine().notices().back().find("content/levels/level_04.json"), std::string::npos);
    EXPECT_NE(engine().notices().back().find("wavs"), std::string::npos);
    EXPECT_EQ(engine().active_scene_index(), 0);
    EXPECT_EQ(store().get("Coin"), 42);
    EXPECT_FALSE(store().has_key("levelG"));
}

TEST_F(BattleTest, MissingLevelFileAndUnknownTutorialPageAreReported) {
    make_engine();
    engine().load_scene(5);  // no file written
    engine().run_frames(2);
    ASSERT_FALSE(engine().notices().empty());
    EXPECT_NE(engine().notices().back().find("content/levels/level_05.json"), std::string::npos);
    EXPECT_EQ(engine().active_scene_index(), 0);

    // The same engine goes on, so back() must now be the newer notice; it names the page by its
    // place in the list, here 0.
    write_level({.number = 6, .tutorial = {"battle.tutorial.no_such_page"}});
    engine().load_scene(6);
    engine().run_frames(2);
    EXPECT_NE(engine().notices().back().find("battle.Description[0]"), std::string::npos);
    EXPECT_EQ(engine().active_scene_index(), 0);
}

}  // namespace
}  // namespace battle::testing

namespace battle::testing {
namespace {

// The two stored switches, then the mute states expected of the voice and of the other sources.
struct SoundCase {
    int music, dialog;
    bool voice_muted, others_muted;
};

TEST_F(BattleTest, MusicSwitchMutesEverySourceAndTheVoiceSwitchOnlyTheVoice) {
    for (SoundCase c : {SoundCase{0, 1, false, true}, SoundCase{1, 0, true, false},
                        SoundCase{1, 1, false, false}}) {
        // Labels a failure with both switches as digits: 1, 10 or 11.
        SCOPED_TRACE(c.music * 10 + c.dialog);
        // The old engine goes before the next is made, so no case inherits the switches or the
        // scene of the one before.
        engine_.reset();
        make_engine();
        store().set("Music", c.music);
        store().set("dialog", c.dialog);
        start({});
        EXPECT_EQ(voice().mute(), c.voice_muted);
        EXPECT_EQ(object("zone_3").get_component<platform::AudioSource>()->mute(), c.others_muted);
        // A source on a panel hidden at every application keeps the scene's state.
        EXPECT_FALSE(object("HUD")
                         .find_path("PanelVictory")
                         ->get_component<platform::AudioSource>()
                         ->mute());
    }
}

}  // namespace
}  // namespace battle::testing
