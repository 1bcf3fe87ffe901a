// The shop's rules through its actions on the real menu scene, without the buttons that guard
// them: what each purchase and upgrade returns, and that only a purchase changes the store.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shop_fixture.h"

using shop::ShopResult;
using shop_test::Shop;

namespace {

// Every key a purchase or an upgrade may touch, read at once.
std::map<std::string, int> wallet_and_levels(platform::ProgressStore& s) {
    std::map<std::string, int> out;
    for (const char* key :
         {"Coin", "Gem", "LvL_Smith", "Level_BlackSmith", "Level_ArraowMan", "Health_Arrowman",
          "power_Arrowman", "Level_Darvenor", "Health_Darvenor", "power_Darvenor", "PowerUp_Fire",
          "PowerUp_Arrow", "PowerUp_horse", "castel", "levelcastel"})
        out[key] = s.get(key);
    return out;
}

struct Upgrade {
    int page;
    const char* level_key;
    int level;
    int coins, gems;
    ShopResult expected;
    int coins_after, gems_after;
};

}  // namespace

TEST(ShopRules, UpgradesAnswerByLevelPriceAndCurrency) {
    const Upgrade cases[] = {
        {1, "Level_ArraowMan", 1, 250, 0, ShopResult::Bought, 0, 0},
        {1, "Level_ArraowMan", 4, 2000, 9, ShopResult::Bought, 0, 9},
        {1, "Level_ArraowMan", 4, 1999, 0, ShopResult::ShortOfCoins, 1999, 0},
        {6, "Level_Darvenor", 2, 400, 0, ShopResult::Bought, 0, 0},
        // The last level stays the last however rich the player is.
        {1, "Level_ArraowMan", 5, 100000, 1000, ShopResult::AtLast, 100000, 1000},
        {6, "Level_Darvenor", 5, 0, 0, ShopResult::AtLast, 0, 0},
        // The blacksmith: coins at odd levels, gems at even ones, none past the sixth.
        {0, "Level_BlackSmith", 1, 20, 0, ShopResult::Bought, 0, 0},
        {0, "Level_BlackSmith", 2, 1000, 99, ShopResult::ShortOfGems, 1000, 99},
        {0, "Level_BlackSmith", 3, 499, 1000, ShopResult::ShortOfCoins, 499, 1000},
        {0, "Level_BlackSmith", 5, 0, 1000, ShopResult::Bought, 0, 0},
        {0, "Level_BlackSmith", 6, 100000, 1000, ShopResult::AtLast, 100000, 1000},
        // A page the carousel does not have.
        {7, "Level_BlackSmith", 1, 100000, 1000, ShopResult::AtLast, 100000, 1000},
    };
    for (const Upgrade& c : cases) {
        Shop m([&](auto& s) {
            shop_test::all_met(s);
            s.set(c.level_key, c.level);
            s.set("Coin", c.coins);
            s.set("Gem", c.gems);
        });
        const auto before = wallet_and_levels(m.store());
        const ShopResult got = m.shop().upgrade(c.page);
        const std::string what = std::string(c.level_key) + " " + std::to_string(c.level);
        EXPECT_EQ(got, c.expected) << what;
        EXPECT_EQ(m.store().get("Coin"), c.coins_after) << what;
        EXPECT_EQ(m.store().get("Gem"), c.gems_after) << what;
        auto after = wallet_and_levels(m.store());
        if (got != ShopResult::Bought) {
            EXPECT_EQ(after, before) << what << ": a refusal changes nothing";
            continue;
        }
        EXPECT_EQ(after[c.level_key], c.level + 1) << what;
        if (c.page == 0) {
            EXPECT_EQ(after["LvL_Smith"], before.at("LvL_Smith") + 1) << what;
        } else {
            const std::string type = c.page == 1 ? "Arrowman" : "Darvenor";
            EXPECT_EQ(after["Health_" + type], before.at("Health_" + type) + 1) << what;
            EXPECT_EQ(after["power_" + type], before.at("power_" + type) + 1) << what;
        }
    }
}

struct Purchase {
    int index;
    int castle_level;
    int coins, gems;
    ShopResult expected;
    const char* raised;  // the stock that rises by one, or ""
    int coins_after, gems_after;
};

TEST(ShopRules, PurchasesAnswerByPriceAndTheCastleStopsAtItsLastLevel) {
    const Purchase cases[] = {
        {0, 1, 10, 0, ShopResult::Bought, "PowerUp_Fire", 0, 0},
        {0, 1, 9, 100, ShopResult::ShortOfCoins, "", 9, 100},
        {1, 1, 0, 5, ShopResult::Bought, "PowerUp_Arrow", 0, 0},
        {1, 1, 100, 4, ShopResult::ShortOfGems, "", 100, 4},
        {2, 1, 0, 20, ShopResult::Bought, "PowerUp_horse", 0, 0},
        {2, 1, 0, 19, ShopResult::ShortOfGems, "", 0, 19},
        {3, 1, 0, 10, ShopResult::Bought, "castel", 0, 0},
        {3, 4, 0, 200, ShopResult::Bought, "castel", 0, 0},
        {3, 4, 1000, 199, ShopResult::ShortOfGems, "", 1000, 199},
        {3, 5, 100000, 1000, ShopResult::AtLast, "", 100000, 1000},
        {4, 1, 100000, 1000, ShopResult::AtLast, "", 100000, 1000},
    };
    for (const Purchase& c : cases) {
        Shop m([&](auto& s) {
            s.set("levelcastel", c.castle_level);
            s.set("Coin", c.coins);
            s.set("Gem", c.gems);
        });
        const auto before = wallet_and_levels(m.store());
        const ShopResult got = m.shop().buy_power(c.index);
        const std::string what =
            "item " + std::to_string(c.index) + " castle level " + std::to_string(c.castle_level);
        EXPECT_EQ(got, c.expected) << what;
        EXPECT_EQ(m.store().get("Coin"), c.coins_after) << what;
        EXPECT_EQ(m.store().get("Gem"), c.gems_after) << what;
        auto expected = before;
        expected["Coin"] = c.coins_after;
        expected["Gem"] = c.gems_after;
        if (*c.raised) ++expected[c.raised];
        if (*c.raised && std::string(c.raised) == "castel") ++expected["levelcastel"];
        EXPECT_EQ(wallet_and_levels(m.store()), expected) << what;
    }
}

// The confirm button of a finished card's pop-up takes the same answer: an arrow man at the last
// level is not refused for coins it would not need, and nothing changes.
TEST(ShopRules, ConfirmingAtTheLastLevelChangesNothingAndRefusesNothing) {
    Shop m([](auto& s) {
        shop_test::all_met(s);
        s.set("Level_ArraowMan", 5);
        s.set("Coin", 3);
    });
    m.open_card(1);
    const int sounds = m.shop_sound_count();
    const auto before = wallet_and_levels(m.store());
    m.shop().Btn_ShowPanelByCoin();
    m.seconds(0.5);
    m.confirm_upgrade();
    EXPECT_EQ(wallet_and_levels(m.store()), before);
    EXPECT_EQ(m.shop_sound_count(), sounds);
}
