// The main menu driven through the real menu scene: seeding, start and loading, the shop
// button's lock, the back key, the about panel, clearing progress, store links, round trips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "menu_fixture.h"
#include "platform/tweens.h"

using menu_test::MenuScene;

namespace {

constexpr const char* kLevelLabel = "Canvas/main_menu/level_frame/txtlevel";

void level(platform::ProgressStore& s, int n) {
    s.set("levelG", n);
}

}  // namespace

TEST(MainMenu, SceneFileLoadsCleanly) {
    MenuScene m;
    // Two counts are compared instead of expecting zero errors: a failed login may log its line,
    // but an ERROR line from elsewhere makes the left count larger and fails the test.
    EXPECT_EQ(m.log_lines_with("ERROR"), m.log_lines_with("Error to Login"))
        << "the scene file builds without errors";
    EXPECT_EQ(m.e().active_scene_index(), 0);
    EXPECT_EQ(m.e().scene_name(0), "Menu");
    EXPECT_EQ(m.log_lines_with("no text for key"), 0)
        << "every label's text is in the strings file";
    EXPECT_EQ(m.log_lines_with("strings.fa.txt:"), 0) << "the strings file parses";
}

TEST(MainMenu, FirstRunSeedsSettingsLevelStocksAndShopLevels) {
    MenuScene m;
    auto& s = m.store();
    EXPECT_EQ(s.get("dialog"), 1);
    EXPECT_EQ(s.get("Music"), 1);
    EXPECT_EQ(s.get("levelG"), 1);
    EXPECT_EQ(m.text(kLevelLabel), "1");
    EXPECT_EQ(s.get("PowerUp_Fire"), 10);
    EXPECT_EQ(s.get("PowerUp_Arrow"), 5);
    EXPECT_EQ(s.get("PowerUp_horse"), 3);
    EXPECT_EQ(s.get("castel"), 5);
    EXPECT_EQ(s.get("levelcastel"), 1);
    // These are the stored keys letter for letter; correcting a spelling here would look up a
    // different entry.
    for (const char* key : {"Level_BlackSmith", "Level_ArraowMan", "Level_Swordman",
                            "Level_spearman", "Level_shieldman", "Level_Mace", "Level_Darvenor"})
        EXPECT_EQ(s.get(key), 1) << key;
    // Tested with has_key because the wallet reads "0" below even though no Coin entry exists, so
    // the label could not tell a missing entry from a stored zero.
    EXPECT_FALSE(s.has_key("Coin"));
    EXPECT_FALSE(s.has_key("LvL_Smith")) << "the battle's blacksmith seeds it, not the menu";
    EXPECT_EQ(m.text("Canvas/shop/wallet/uicoin"), "0");
    EXPECT_EQ(m.text("Canvas/shop/wallet/uigem"), "0");
    EXPECT_TRUE(m.must("Canvas/shop/panels/panel_packs/packforu").active_self());
}

TEST(MainMenu, SeedingNeverOverwritesStoredValues) {
    MenuScene m(3, [](platform::ProgressStore& s) {
        // Zeros are the telling values: seeding has to ask whether a key exists, since code that
        // took 0 for a missing value would put the first-run 1 back.
        s.set("Music", 0);
        s.set("dialog", 0);
        s.set("levelG", 7);
        s.set("PowerUp_Fire", 2);
    });
    EXPECT_EQ(m.store().get("Music"), 0);
    EXPECT_EQ(m.store().get("dialog"), 0);
    EXPECT_EQ(m.store().get("PowerUp_Fire"), 2);
    EXPECT_EQ(m.text(kLevelLabel), "7");
}

TEST(MainMenu, StartLoadsTheLevelOfLevelGBehindTheLoadingPanel) {
    MenuScene m(3, [](auto& s) { level(s, 2); });
    // The clock is stopped first, so the time scale of 1 expected below has to come from the
    // press.
    m.e().clock().set_time_scale(0);
    // Tapped through the engine because the fixture's tap runs three frames by default, one more
    // than the press and release after which the loading panel is checked.
    ASSERT_TRUE(m.e().tap_ui("btn_start"));
    m.e().run_frames(2);  // press, then the click on release
    EXPECT_TRUE(m.shown("Canvas/PanelLoading"));
    EXPECT_EQ(m.e().clock().time_scale(), 1.0f);
    EXPECT_EQ(m.last_shop_sound(), 7);
    m.e().step();  // the routine waited a frame, then starts the load
    ASSERT_EQ(m.e().active_scene_index(), 0)
        << "the level activates only after the load holds at 0.9";
    EXPECT_EQ(m.text("Canvas/PanelLoading/m_Text"), "لطفا صبر کنید");
    m.e().run_frames(2);
    EXPECT_EQ(m.e().active_scene_index(), 2);
}

TEST(MainMenu, StartFallsBackToTheLastLevelOfTheBuild) {
    struct Case {
        int stored;
        int loads;
    };
    // Three levels give scene indices 0 to 3. Stored 3 is used as it is, 4 and 200 come down to 3,
    // and -5 comes up to 0, the menu. Each case builds its own engine, so no level number carries
    // over from the case before.
    for (Case c : {Case{3, 3}, Case{4, 3}, Case{200, 3}, Case{-5, 0}}) {
        MenuScene m(3, [&](auto& s) { level(s, c.stored); });
        m.manager().btn_start();
        m.e().run_frames(6);
        EXPECT_EQ(m.e().active_scene_index(), c.loads) << "levelG " << c.stored;
    }
}

TEST(MainMenu, GoToLevelStartsLevelOneWhateverLevelGSays) {
    MenuScene m(3, [](auto& s) { level(s, 3); });
    // levelG is 3 here, yet scene 1 loads; its start then writes its own build index, which turns
    // the stored 3 into 1.
    m.manager().go_to_level();
    m.e().run_frames(2);
    EXPECT_EQ(m.e().active_scene_index(), 1);
    EXPECT_EQ(m.store().get("levelG"), 1) << "the level stores its own number";
}

TEST(MainMenu, ShopButtonPopsTheLockedNoticeBelowLevelThree) {
    MenuScene m(3, [](auto& s) { level(s, 2); });
    m.tap("btn_shop", 2);
    auto& notice = m.must("Canvas/bgshop");
    EXPECT_FALSE(m.shown("Canvas/shop"));
    EXPECT_EQ(m.last_shop_sound(), 7);
    m.seconds(1.0);
    // About one second after the tap the notice still stands at this size; by 1.55 seconds it has
    // shrunk to zero. The two checks bracket the shrink, so a longer or much earlier one shows up
    // here.
    EXPECT_NEAR(notice.local_scale().x, 2.937298f, 1e-3);
    EXPECT_NEAR(notice.local_scale().y, 1.807679f, 1e-3);
    m.seconds(0.55);
    EXPECT_EQ(notice.local_scale(), (platform::Vec3{0, 0, 0}));
    EXPECT_TRUE(notice.active_self()) << "the notice stays shown at zero size";
    EXPECT_FALSE(m.shown("Canvas/shop"));
}

TEST(MainMenu, ShopButtonOpensTheShopFromLevelThree) {
    // 3 is the first level that opens the shop; the test above uses 2, so together they pin the
    // boundary.
    MenuScene m(3, [](auto& s) { level(s, 3); });
    m.tap("btn_shop");
    EXPECT_TRUE(m.shown("Canvas/shop"));
    EXPECT_EQ(m.must("Canvas/bgshop").local_scale(), (platform::Vec3{0, 0, 0}));
}

TEST(MainMenu, BackKeyQuitsAlsoWhileLoading) {
    MenuScene idle;
    idle.e().press_back();
    idle.e().run_frames(2);
    EXPECT_TRUE(idle.e().quit_requested());

    // A second menu is built because the first engine has already been asked to quit and would
    // pass whatever the loading state did.
    MenuScene loading;
    loading.manager().btn_start();
    loading.e().press_back();
    loading.e().step();
    EXPECT_TRUE(loading.e().quit_requested());
}

TEST(MainMenu, AboutPanelClosesWithTheSoundAtOnceAndOpensAgainAtFullSize) {
    MenuScene m;
    m.tap("btn_about");
    m.seconds(0.6);
    auto& about = m.must("Canvas/Panel_us");
    EXPECT_TRUE(about.active_self());
    EXPECT_EQ(about.local_scale(), (platform::Vec3{1, 1, 1}));

    // Called directly rather than tapped, since a tap would run frames and could not show that the
    // sound plays within the call itself.
    m.manager().close_panel_us();
    EXPECT_EQ(m.last_shop_sound(), 8) << "the close sound does not wait for the shrink";
    m.seconds(0.1);
    EXPECT_TRUE(about.active_self());
    // This makes 0.25 seconds since the close, or 15 frames at 60 Hz: the panel is still active at
    // 0.1 and must be switched off by now, left at zero scale.
    m.seconds(0.15);
    EXPECT_FALSE(about.active_self());
    EXPECT_EQ(about.local_scale(), (platform::Vec3{0, 0, 0}));

    m.tap("btn_about");
    m.seconds(0.6);
    EXPECT_EQ(about.local_scale(), (platform::Vec3{1, 1, 1}))
        << "its entrance animation grows it again";
}

TEST(MainMenu, MapShowsTheLevelsOfTheBuildWonAndNext) {
    MenuScene m(5, [](auto& s) { level(s, 3); });
    m.tap("btn_map");
    ASSERT_TRUE(m.shown("Canvas/map"));
    const std::string nodes = "Canvas/map/map_nodes/";
    for (int n = 1; n <= 5; ++n) {
        const std::string node = nodes + "level (" + std::to_string(n) + ")";
        EXPECT_TRUE(m.shown(node));
        // With levelG at 3, nodes 1 and 2 are won, 3 is next, and 4 and 5 are locked.
        EXPECT_EQ(m.must(node + "/won").active_self(), n < 3) << n;
        EXPECT_EQ(m.must(node + "/next").active_self(), n == 3) << n;
        EXPECT_EQ(m.must(node + "/locked").active_self(), n > 3) << n;
    }
    // shown() also fails the test when the object is missing, so node 6 must exist in the scene
    // and be hidden.
    EXPECT_FALSE(m.shown(nodes + "level (6)")) << "the build has five levels";
    m.tap("btn_map_close");
    EXPECT_FALSE(m.shown("Canvas/map"));
}

TEST(MainMenu, ChapterPanelOpensFromTheMapAndCloses) {
    MenuScene m;
    m.tap("btn_map");
    m.tap("btn_chapter");
    EXPECT_TRUE(m.shown("Canvas/chapcher1"));
    m.seconds(0.6);
    m.tap("btn_chapter_close");
    EXPECT_FALSE(m.shown("Canvas/chapcher1"));
}

TEST(MainMenu, ClearingAsksFirstAndNoKeepsEverything) {
    MenuScene m(3, [](auto& s) {
        s.set("Coin", 500);
        level(s, 4);
    });
    m.manager().Open_PanelSetting();
    m.seconds(0.6);
    m.tap("btn_clear");
    EXPECT_TRUE(m.shown("Canvas/panelClearCach"));
    EXPECT_EQ(m.store().get("Coin"), 500);
    m.seconds(0.5);
    m.tap("btn_clear_no");
    EXPECT_FALSE(m.shown("Canvas/panelClearCach"));
    EXPECT_EQ(m.store().get("Coin"), 500);
    EXPECT_EQ(m.store().get("levelG"), 4);
}

TEST(MainMenu, ClearingOnYesDeletesAllAndReloadsTheMenu) {
    MenuScene m(3, [](auto& s) {
        s.set("Coin", 500);
        s.set("Gem", 40);
        s.set("foru", 1);
        s.set("Level_Swordman", 4);
        level(s, 4);
    });
    m.manager().ClearCach();
    m.seconds(0.5);
    // One frame delivers the press alone. The release with its click falls in the first of the two
    // frames run next, which leaves one more for the reload.
    m.tap("btn_clear_yes", 1);
    // Cleared at once, with the stocks seeded again; the menu then starts afresh.
    m.e().run_frames(2);
    EXPECT_EQ(m.e().active_scene_index(), 0);
    EXPECT_FALSE(m.store().has_key("Coin"));
    EXPECT_FALSE(m.store().has_key("foru"));
    EXPECT_EQ(m.store().get("PowerUp_Fire"), 10);
    EXPECT_EQ(m.store().get("castel"), 5);
    EXPECT_EQ(m.store().get("Level_Swordman"), 1);
    EXPECT_EQ(m.store().get("levelG"), 1);
    EXPECT_EQ(m.text(kLevelLabel), "1") << "no label keeps its old text";
    EXPECT_EQ(m.text("Canvas/shop/wallet/uicoin"), "0");
    EXPECT_TRUE(m.must("Canvas/shop/panels/panel_packs/packforu").active_self());
}

TEST(MainMenu, StoreLinksComeFromTheSettingsFile) {
    MenuScene m;
    std::vector<std::string> opened;  // what the device's link opener was handed
    m.e().url_opener = [&](const std::string& url, std::string&) {
        opened.push_back(url);
        return true;
    };
    m.tap("btn_rate");
    m.tap("btn_othergame");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], m.manager().link_game);
    EXPECT_EQ(opened[1], m.manager().link_maker);
    // The file is parsed here independently of the menu, so the check covers what the manager
    // loaded and not just that the buttons use its fields.
    std::ifstream in(std::filesystem::path(GAME_SOURCE_ROOT) / "content/settings.json");
    const auto settings = nlohmann::json::parse(in);
    EXPECT_EQ(m.manager().link_game, settings["store_links"]["game"].get<std::string>());
    EXPECT_EQ(m.manager().link_maker, settings["store_links"]["maker"].get<std::string>());
    // If the two links were equal, swapped buttons would pass the order check above.
    EXPECT_NE(m.manager().link_game, m.manager().link_maker);
}

TEST(MainMenu, RoundTripThroughABattleCountsTheCoinsAndTheNextLevel) {
    MenuScene m(3, {}, 25);
    m.tap("btn_start");
    m.e().run_frames(6);
    ASSERT_EQ(m.e().active_scene_index(), 1);
    // The battle won: the next level is stored, then a control of the level goes back.
    m.store().set("levelG", 2);
    // The level stored its own number, 1, when it started, so levelG has to be set to 2 after that
    // and before going back, or the menu would offer level 1 again.
    m.scene().find_object_of_type<menu::gotomenu>()->MenuSecne();
    m.e().run_frames(2);
    ASSERT_EQ(m.e().active_scene_index(), 0);
    EXPECT_EQ(m.text(kLevelLabel), "2");
    EXPECT_EQ(m.text("Canvas/shop/wallet/uicoin"), "25");
    m.tap("btn_start");
    m.e().run_frames(6);
    EXPECT_EQ(m.e().active_scene_index(), 2);
}
