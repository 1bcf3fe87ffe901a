// The war chest in real level scenes: iron bought with coins at rising prices up to the battle's
// limit, a dimmed button while the wallet cannot pay, the spend kept through a defeat and a quit,
// and the campaign's levels that offer it, and each power-up, from their debut level on.
#include "battle/war_chest.h"

#include <filesystem>

#include "battle_fixture.h"
#include "platform/strings.h"
#include "platform/ui.h"

namespace battle::testing {
namespace {

// Each test writes its coins to the store, loads a level and presses the real button through
// tap_ui, then compares four places that must agree: the manager's iron, the stored "Coin", the
// button's texts and its interactable flag. Calling try_buy directly as well shows that the
// purchase itself refuses, not just the dimmed button. The store belongs to the engine, so
// make_engine comes before the coins are set, and coins before the level starts. Tests either
// generate their level from chest_level or copy real campaign levels into the temporary content
// folder.
class WarChestTest : public BattleTest {
  protected:
    // Three prices also mean three uses per battle. The sums in the tests rest on these numbers:
    // 100 + 200 + 400 = 700 coins buy 3 * 30 = 90 iron.
    static LevelSpec chest_level(int number = 35) {
        LevelSpec l{.number = number, .iron = 40};
        l.war_chest = {{"iron", 30}, {"prices", {100, 200, 400}}};
        return l;
    }
    bool shown(const std::string& name) { return scene().find(name) != nullptr; }
    bool dimmed() { return !object("WarChest").get_component<platform::Button>()->interactable; }
    // Dereferences the search result unchecked, so call it only in a level that has a war chest;
    // without one the search gives null.
    war_chest& chest() { return *scene().find_object_of_type<war_chest>(); }
    platform::AudioSource& coin_sound() {
        return *object("WarChest").get_component<platform::AudioSource>();
    }
    // The store as a later session reads it from the disk.
    int32_t coins_on_disk() {
        // Dropping the engine first means the value can't come from the old store's memory.
        // References taken earlier from the scene or manager are dead afterwards, and a level must
        // be started again before they are fetched anew.
        engine_.reset();
        make_engine();
        return store().get("Coin");
    }
    void copy_levels(std::initializer_list<int> levels) {
        const std::filesystem::path real = std::filesystem::path(GAME_SOURCE_ROOT) / "content";
        // copy_file does not create missing folders, so the target folder has to exist first.
        std::filesystem::create_directories(content_ / "levels");
        for (int level : levels) {
            const std::string file = units::level_file_name("levels", level);
            std::filesystem::copy_file(real / file, content_ / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    void TearDown() override {
        BattleTest::TearDown();
        // The path stays empty unless keep_progress_on_disk ran, so the other tests delete nothing
        // here.
        if (!data_dir_.empty()) std::filesystem::remove_all(data_dir_);
    }
    // Call before make_engine. The folder sits beside the content folder and is emptied first, so
    // that coins left by an earlier run can't enter the sums.
    void keep_progress_on_disk() {
        data_dir_ = content_.string() + "_data";
        std::filesystem::remove_all(data_dir_);
    }
};

TEST_F(WarChestTest, EachUseTakesItsPriceAndGivesIronUpToTheBattlesLimit) {
    make_engine();
    store().set("Coin", 1000);
    start(chest_level());
    // Deliveries would add iron between the readings and spoil the exact +30 comparisons.
    stop_blacksmith();
    ASSERT_TRUE(shown("WarChest"));
    EXPECT_EQ(text_of("WarChest_iron"), "+30");
    EXPECT_EQ(text_of("WarChest_wallet"), "1000");
    struct Use {
        int price;
        int coins_after;
    };
    int iron = gm().irons;
    // The wallet goes 1000 - 100 = 900, 900 - 200 = 700, 700 - 400 = 300. The iron baseline moves
    // on at the end of each turn, so each purchase is measured alone.
    for (const Use& u : {Use{100, 900}, Use{200, 700}, Use{400, 300}}) {
        SCOPED_TRACE(u.price);
        EXPECT_EQ(text_of("WarChest_price"), std::to_string(u.price)) << "the next price shows";
        EXPECT_FALSE(dimmed());
        const int sounds = coin_sound().play_count();
        tap_ui("WarChest");
        EXPECT_EQ(gm().irons, iron + 30);
        EXPECT_EQ(coin_sound().play_count(), sounds + 1) << "each purchase rings";
        EXPECT_EQ(text_of("Iron_Total_txt"), std::to_string(gm().irons)) << "the counter follows";
        EXPECT_EQ(store().get("Coin"), u.coins_after);
        EXPECT_EQ(text_of("WarChest_wallet"), std::to_string(u.coins_after));
        iron = gm().irons;
    }
    // Both placeholders are filled in, one call inside the other, so the expected text follows the
    // string table instead of a fixed wording.
    EXPECT_EQ(text_of("WarChest_uses"),
              platform::fill_in(
                  platform::fill_in(engine().strings().get("battle.war_chest.uses"), "{left}", "0"),
                  "{all}", "3"));
    EXPECT_EQ(text_of("WarChest_price"), engine().strings().get("battle.war_chest.used_up"));
    EXPECT_TRUE(dimmed()) << "the battle's uses are spent, though 300 coins are left";
    // UsedUp, not ShortOfCoins: with no price left to ask, the 300 remaining coins don't matter.
    EXPECT_EQ(chest().try_buy(), WarChestBuy::UsedUp);
    const int sounds = coin_sound().play_count();
    tap_ui("WarChest");
    EXPECT_EQ(gm().irons, iron);
    EXPECT_EQ(store().get("Coin"), 300);
    EXPECT_EQ(coin_sound().play_count(), sounds) << "a tap that buys nothing is silent";

    start(chest_level());
    EXPECT_EQ(text_of("WarChest_price"), "100") << "the next battle starts at the first price";
}

TEST_F(WarChestTest, AWalletThatCannotPayDimsTheButtonWithItsPriceAndBuysNothing) {
    make_engine();
    store().set("Coin", 250);
    start(chest_level());
    stop_blacksmith();
    tap_ui("WarChest");  // 100: 150 left, and the next use asks 200
    ASSERT_EQ(store().get("Coin"), 150);
    // Read after the first purchase, so the later +30 counts the second one alone.
    const int iron = gm().irons;
    EXPECT_TRUE(dimmed());
    EXPECT_EQ(text_of("WarChest_price"), "200") << "a dimmed button still tells its price";
    EXPECT_EQ(chest().try_buy(), WarChestBuy::ShortOfCoins);
    tap_ui("WarChest");
    EXPECT_EQ(gm().irons, iron);
    EXPECT_EQ(store().get("Coin"), 150);
    // Refused attempts use up nothing: after one direct call and one tap the count is still 1, and
    // the next price stays 200.
    EXPECT_EQ(chest().uses(), 1);
    // Coins that come in during the battle (here written to the store) light it again.
    store().set("Coin", 260);
    // The button needs a frame to notice the changed wallet. Then 260 covers the price of 200 and
    // leaves 60.
    engine().run_frames(1);
    EXPECT_FALSE(dimmed());
    tap_ui("WarChest");
    EXPECT_EQ(gm().irons, iron + 30);
    EXPECT_EQ(store().get("Coin"), 60);
}

TEST_F(WarChestTest, NothingIsSoldWhileThePauseOrTheEndPanelShows) {
    make_engine();
    store().set("Coin", 1000);
    // With a castle health of 1, a single enemy getting through ends the battle as lost.
    store().set("castel", 1);
    start(chest_level());
    tap_ui("Btn_Stop");
    EXPECT_TRUE(dimmed());
    EXPECT_EQ(chest().try_buy(), WarChestBuy::NotNow);
    tap_ui("Btn_Continuation");
    EXPECT_FALSE(dimmed());
    send_enemy("3");
    seconds(0.5);
    ASSERT_EQ(gm().outcome(), Outcome::Lost);
    EXPECT_EQ(chest().try_buy(), WarChestBuy::NotNow);
    // 1000 + 5 also proves that both refused calls took no coins.
    EXPECT_EQ(store().get("Coin"), 1000 + 5) << "only the defeat's payout";
}

TEST_F(WarChestTest, TheSpendIsKeptThroughADefeatAndAQuit) {
    keep_progress_on_disk();
    make_engine();
    store().set("Coin", 1000);
    store().set("castel", 1);
    start(chest_level());
    tap_ui("WarChest");
    send_enemy("3");
    seconds(0.5);
    ASSERT_EQ(gm().outcome(), Outcome::Lost);
    // 1000 - 100 + 5 = 905. This also replaces the engine, so the lines below work on a store
    // reloaded from disk.
    EXPECT_EQ(coins_on_disk(), 900 + 5) << "bought, then lost: the defeat pays its own";

    store().set("castel", 5);
    start(chest_level());
    tap_ui("WarChest");
    tap_ui("WarChest");
    tap_ui("Btn_Stop");
    tap_ui("Btn_menu");
    seconds(2);
    ASSERT_EQ(engine().active_scene_index(), 0) << "the player left for the menu";
    // The second battle starts again at the first price, so its two uses cost 100 and 200: 905 -
    // 300 = 605.
    EXPECT_EQ(coins_on_disk(), 905 - 100 - 200);
}

TEST_F(WarChestTest, ALevelWithoutItShowsNoButton) {
    make_engine();
    store().set("Coin", 1000);
    start(LevelSpec{.number = 35});
    EXPECT_FALSE(shown("WarChest"));
    EXPECT_EQ(scene().find_object_of_type<war_chest>(), nullptr);
}

TEST_F(WarChestTest, AFileWithABrokenWarChestIsRefusedWithItsField) {
    // Set before make_engine, so that the engine is built with notices on.
    with_notices_ = true;
    make_engine();
    // In order: no prices at all, zero iron, a negative price among valid ones, and an unknown key
    // beside otherwise valid fields.
    for (const json& bad :
         {json{{"iron", 30}, {"prices", json::array()}}, json{{"iron", 0}, {"prices", {100}}},
          json{{"iron", 30}, {"prices", {100, -5}}},
          json{{"iron", 30}, {"prices", {100}}, {"price", 1}}}) {
        SCOPED_TRACE(bad.dump());
        LevelSpec l = chest_level(36);
        l.war_chest = bad;
        write_level(l);
        // Cleared for each case, so that the last notice can't be one from the case before.
        engine().notices().clear();
        engine().load_scene(36);
        engine().run_frames(2);
        ASSERT_FALSE(engine().notices().empty());
        EXPECT_NE(engine().notices().back().find("war_chest."), std::string::npos)
            << engine().notices().back();
        // The refusal stops the whole battle from being set up, not just the war chest.
        EXPECT_EQ(engine().scene()->find_object_of_type<GameManager>(), nullptr);
    }
}

// The campaign as generated: the war chest from its first level on, introduced by its page.
TEST_F(WarChestTest, TheCampaignOffersItFromItsLevelWithAPage) {
    copy_levels({29, 30, 31});
    make_engine();
    store().set("Coin", 500);
    engine().load_scene(29);
    engine().run_frames(1);
    EXPECT_FALSE(shown("WarChest")) << "not before its level";
    engine().load_scene(30);
    engine().run_frames(1);
    EXPECT_TRUE(shown("WarChest"));
    ASSERT_TRUE(shown("Paneltuturial"));
    EXPECT_EQ(text_of("txtLady"), engine().strings().get("campaign.debut.war_chest"));
    EXPECT_TRUE(dimmed()) << "nothing is sold while its page is read";
    engine().load_scene(31);
    engine().run_frames(1);
    EXPECT_TRUE(shown("WarChest"));
    EXPECT_FALSE(shown("Paneltuturial")) << "its page shows once, at its first level";
}

// Each power-up has its own debut level: not on the bar before it, introduced there by its page
// and the wave it is good against, kept after it.
TEST_F(WarChestTest, EachPowerUpWaitsForADebutLevelOfItsOwn) {
    struct Debut {
        const char* button;
        int level;
        const char* page;
        const char* first_wave;
    };
    const Debut debuts[] = {{"PowerUp_FireBtn", 6, "battle.tutorial.powerups", "enemy_sword"},
                            {"PowerUp_ArrowBtn", 9, "battle.tutorial.volley", "enemy_spear"},
                            {"PowerUp_HorseBtn", 13, "battle.tutorial.horse", "enemy_axe"}};
    const std::filesystem::path real = std::filesystem::path(GAME_SOURCE_ROOT) / "content";
    for (const Debut& d : debuts) {
        SCOPED_TRACE(d.button);
        // The levels on both sides of the debut come along, for example 5, 6 and 7 for the first
        // entry.
        copy_levels({d.level - 1, d.level, d.level + 1});
        engine_.reset();
        make_engine();
        engine().load_scene(d.level - 1);
        engine().run_frames(1);
        EXPECT_FALSE(shown(d.button)) << "not offered before its debut";
        engine().load_scene(d.level);
        engine().run_frames(1);
        EXPECT_TRUE(shown(d.button));
        ASSERT_TRUE(shown("Paneltuturial")) << "its debut opens with its page";
        EXPECT_EQ(text_of("txtLady"), engine().strings().get(d.page));
        // The first wave is read from the level file itself, which spares the test from playing on
        // until enemies appear.
        const units::LevelFileResult file =
            units::load_level_file(real / units::level_file_name("levels", d.level), "debut level");
        ASSERT_TRUE(file.ok()) << file.error;
        EXPECT_EQ(file.value.enemy.front().kind, d.first_wave);
        engine().load_scene(d.level + 1);
        engine().run_frames(1);
        EXPECT_TRUE(shown(d.button)) << "earned for good";
    }
}

}  // namespace
}  // namespace battle::testing
