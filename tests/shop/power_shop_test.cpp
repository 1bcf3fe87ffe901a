// The power-up panel: level locks, prices, purchases of stocks and castle upgrades.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio.h"
#include "shop_fixture.h"

using shop_test::kPowers;
using shop_test::Shop;

namespace {

// The tests seed a wallet, a level and stocks, open the power-up panel and buy through its
// confirming pop-up, then compare the saved values with the labels, pictures and sounds on the
// screen. Choosing an item and paying for it are separate steps, and the shop remembers the choice
// between them. Most purchases go through taps, while some tests call the handlers directly to
// reach one item or price. Seeded amounts sit at an edge, such as exactly the price or one below
// it, so that a comparison wrong by one is caught.
const std::string kPopup = shop_test::kShop + "Panel_ShowPowerByCoin/power_body/";

// An item counts as locked only if its marker is shown and its button is dead. With just one of
// the two it reads as open, so a half-locked item fails the cases that expect a lock.
bool locked(Shop& m, const std::string& item) {
    return m.must(kPowers + item + "/lock").active_self() &&
           !m.must(kPowers + item).child(0)->get_component<platform::Button>()->interactable;
}

}  // namespace

TEST(PowerUpShop, ItemsUnlockAfterLevelsSevenFourteenAndTwentyTwo) {
    struct Case {
        int level;
        bool item2, item3, item4;
    };
    // The cases stand in pairs on both sides of each step: at 7 item 2 is still locked and at 8 it
    // is open, and likewise 14 and 15 for item 3, and 22 and 23 for item 4. The saved level must
    // have passed the number, not just reached it.
    for (Case c : {Case{7, true, true, true}, Case{8, false, true, true},
                   Case{14, false, true, true}, Case{15, false, false, true},
                   Case{22, false, false, true}, Case{23, false, false, false}}) {
        Shop m([&](auto& s) { s.set("levelG", c.level); });
        m.open_tab(1);
        EXPECT_FALSE(locked(m, "item (1)")) << c.level;
        EXPECT_EQ(locked(m, "item (2)"), c.item2) << c.level;
        EXPECT_EQ(locked(m, "item (3)"), c.item3) << c.level;
        EXPECT_EQ(locked(m, "item (4)"), c.item4) << c.level;
    }
}

TEST(PowerUpShop, StocksAndCastleHealthAreShown) {
    Shop m([](auto& s) {
        s.set("PowerUp_Fire", 3);
        s.set("castel", 9);
    });
    m.open_tab(1);
    const auto& labels = m.shop().textAmountPowerups;
    ASSERT_EQ(labels.size(), 4u);
    // Only the first and last values were seeded. The 5 and 3 between them are the stocks of a
    // player with nothing saved yet.
    EXPECT_EQ(labels[0]->text, "3");
    EXPECT_EQ(labels[1]->text, "5");
    EXPECT_EQ(labels[2]->text, "3");
    EXPECT_EQ(labels[3]->text, "9");
    EXPECT_EQ(m.last_shop_sound(), 7);
}

TEST(PowerUpShop, EachItemIsPricedInItsCurrency) {
    struct Case {
        int index;
        int castle_level;
        const char* price;
        bool gems, castle_part;
    };
    // The first three items have a fixed price, while the castle's rises with its saved level: 10,
    // 50, 100 and then 200 gems. Only the first item is paid in coins, and only the castle uses
    // its own part of the pop-up.
    for (Case c :
         {Case{0, 1, "10", false, false}, Case{1, 1, "5", true, false},
          Case{2, 1, "20", true, false}, Case{3, 1, "10", true, true}, Case{3, 2, "50", true, true},
          Case{3, 3, "100", true, true}, Case{3, 4, "200", true, true}}) {
        Shop m([&](auto& s) {
            // Level 30 is past the last lock at 22, so each item can be chosen.
            s.set("levelG", 30);
            s.set("levelcastel", c.castle_level);
        });
        m.open_tab(1);
        m.shop().Check_PowerClick(c.index);
        ASSERT_TRUE(m.shown(shop_test::kShop + "Panel_ShowPowerByCoin"));
        EXPECT_EQ(m.text(kPopup + "txtCountCoinpower"), c.price)
            << c.index << " " << c.castle_level;
        EXPECT_EQ(m.sprite(kPopup + "spritecoinandgem2"), c.gems ? m.shop().Gem : m.shop().coin);
        EXPECT_EQ(m.must(kPopup + "part_castle").active_self(), c.castle_part);
        EXPECT_EQ(m.must(kPopup + "part_power").active_self(), !c.castle_part);
    }
}

// The wallet holds exactly the price of 10, so a check that asked for more than the price would
// refuse here. The purchase must leave 0, both in the save and on the wallet's label.
TEST(PowerUpShop, FireWithExactlyTheCoinsIsBoughtAndPops) {
    Shop m([](auto& s) {
        s.set("Coin", 10);
        s.set("levelG", 9);
    });
    m.open_tab(1);
    m.tap("btn_power_fire");
    m.seconds(0.5);
    m.tap("btn_power_yes", 2);  // press, then the click on release
    EXPECT_EQ(m.store().get("PowerUp_Fire"), 11);
    EXPECT_EQ(m.store().get("Coin"), 0);
    EXPECT_EQ(m.last_shop_sound(), 8);
    EXPECT_FALSE(m.shown(shop_test::kShop + "Panel_ShowPowerByCoin"));
    EXPECT_EQ(m.shop().textAmountPowerups[0]->text, "11");
    EXPECT_EQ(m.text("Canvas/shop/wallet/uicoin"), "0");
    auto& fire = *m.shop().Powers[0];
    // Right after the purchase the item is still small, and 0.6 seconds later it is back at its
    // resting size. That size differs in width and height, so growing it to a plain scale of 1
    // would distort it.
    EXPECT_LT(fire.local_scale().x, 0.5f) << "the item pops from nothing";
    m.seconds(0.6);
    EXPECT_NEAR(fire.local_scale().x, 0.9113199f, 1e-5);
    EXPECT_NEAR(fire.local_scale().y, 0.6028762f, 1e-5);
}

TEST(PowerUpShop, TooFewGemsChangesNothingAndClosesThePopUp) {
    Shop m([](auto& s) {
        s.set("Gem", 4);
        s.set("levelG", 30);
    });
    m.open_tab(1);
    // Buy_PowerUps takes no argument and buys what was chosen last, so this call has to come
    // first. Item 1 costs 5 gems and the wallet holds 4.
    m.shop().Check_PowerClick(1);
    m.shop().Buy_PowerUps();
    const int clip = m.last_shop_sound();
    // Either of two sounds may answer a refusal, so both are accepted.
    EXPECT_TRUE(clip == 4 || clip == 5) << clip;
    EXPECT_EQ(m.store().get("PowerUp_Arrow"), 5);
    EXPECT_EQ(m.store().get("Gem"), 4);
    EXPECT_FALSE(m.shown(shop_test::kShop + "Panel_ShowPowerByCoin"));
}

// A completed gem purchase raises its own stock by one and no other.
TEST(PowerUpShop, VolleyAndHorsePurchasesRaiseTheirOwnStock) {
    struct Case {
        const char* button;
        const char* raised;
        int price;
    };
    for (Case c : {Case{"btn_power_volley", "PowerUp_Arrow", 5},
                   Case{"btn_power_horse", "PowerUp_horse", 20}}) {
        SCOPED_TRACE(c.button);
        Shop m([](auto& s) {
            s.set("Gem", 25);
            s.set("levelG", 30);
        });
        // The stocks are read before the purchase, so the test holds whatever a new player starts
        // with.
        const int fire = m.store().get("PowerUp_Fire");
        const int arrows = m.store().get("PowerUp_Arrow");
        const int horses = m.store().get("PowerUp_horse");
        m.open_tab(1);
        m.tap(c.button);
        m.seconds(0.5);
        m.tap("btn_power_yes", 2);
        EXPECT_EQ(m.store().get("Gem"), 25 - c.price);
        // The name is turned into a std::string because comparing two C strings with == compares
        // their addresses and not their letters.
        EXPECT_EQ(m.store().get("PowerUp_Arrow"),
                  arrows + (std::string(c.raised) == "PowerUp_Arrow" ? 1 : 0));
        EXPECT_EQ(m.store().get("PowerUp_horse"),
                  horses + (std::string(c.raised) == "PowerUp_horse" ? 1 : 0));
        EXPECT_EQ(m.store().get("PowerUp_Fire"), fire);
    }
}

// At level 4 the upgrade costs 200 gems, the whole wallet. It raises the castle's health from 8 to
// 9 and its level to 5, which stands for finished.
TEST(PowerUpShop, TheFourthCastleUpgradeIsTheLast) {
    Shop m([](auto& s) {
        s.set("Gem", 200);
        s.set("levelcastel", 4);
        s.set("castel", 8);
    });
    m.open_tab(1);
    m.tap("btn_castelup");
    m.seconds(0.5);
    m.tap("btn_power_yes");
    EXPECT_EQ(m.store().get("castel"), 9);
    EXPECT_EQ(m.store().get("levelcastel"), 5);
    EXPECT_EQ(m.store().get("Gem"), 0);
    EXPECT_EQ(m.sprite(kPowers + "item (1)/btn_castelup"), m.shop().up_sprite);
    m.tap("btn_castelup");
    EXPECT_FALSE(m.shown(shop_test::kShop + "Panel_ShowPowerByCoin"))
        << "a finished castle opens nothing";
}

TEST(PowerUpShop, AFinishedCastleShowsItsLookWhenThePanelOpens) {
    Shop m([](auto& s) { s.set("levelcastel", 5); });
    // Before the panel is opened the button still has its ordinary picture. The finished look is
    // put on when the panel opens, not when the scene loads.
    EXPECT_NE(m.sprite(kPowers + "item (1)/btn_castelup"), m.shop().up_sprite);
    m.open_tab(1);
    EXPECT_EQ(m.sprite(kPowers + "item (1)/btn_castelup"), m.shop().up_sprite);
}

// A purchase rings and a refusal buzzes, over the bank's own sound and voice line.
TEST(PowerUpShop, PurchasesRingAndRefusalsBuzz) {
    struct Case {
        int coins;
        const char* heard;
        const char* not_heard;
    };
    // One coin separates the cases: 10 pays for the fire and 9 does not. Each sound is counted, so
    // playing both, or the right one twice, fails as well.
    for (const Case& c : {Case{10, "sounds/shop/purchase.ogg", "sounds/ui/error.ogg"},
                          Case{9, "sounds/ui/error.ogg", "sounds/shop/purchase.ogg"}}) {
        Shop m([&](auto& s) {
            s.set("Coin", c.coins);
            s.set("levelG", 9);
        });
        m.open_tab(1);
        m.tap("btn_power_fire");
        m.seconds(0.5);
        m.tap("btn_power_yes", 2);
        // The scene has to run on the silent audio device, which keeps a list of the files it was
        // asked to play. The cast is to a reference, so any other device would throw here and not
        // give an empty list.
        const auto& played = dynamic_cast<platform::SilentAudio&>(m.e().audio()).history();
        EXPECT_EQ(std::count(played.begin(), played.end(), c.heard), 1) << c.coins;
        EXPECT_EQ(std::count(played.begin(), played.end(), c.not_heard), 0) << c.coins;
    }
}

// The exchange takes coins for gems as often as the wallet allows, and refuses a wallet short
// of one exchange without a change.
TEST(PowerUpShop, TheExchangeTradesCoinsForGemsWhileTheCoinsLast) {
    Shop m([](auto& s) {
        s.set("Coin", 520);
        s.set("Gem", 3);
        s.set("levelG", 60);
    });
    m.open_tab(1);
    // One exchange turns 250 coins into 10 gems. From 520 coins and 3 gems the taps lead to 270
    // and 13, then to 20 and 23, where 20 coins no longer pay for another.
    m.tap("btn_exchange");
    EXPECT_EQ(m.store().get("Coin"), 270);
    EXPECT_EQ(m.store().get("Gem"), 13);
    EXPECT_EQ(m.text("Canvas/shop/wallet/uigem"), "13");
    m.tap("btn_exchange");
    EXPECT_EQ(m.store().get("Coin"), 20);
    EXPECT_EQ(m.store().get("Gem"), 23);
    // The count is taken just before the refused tap, so sounds from the two successful exchanges
    // cannot stand in for the refusal's own.
    const int sounds = m.shop_sound_count();
    m.tap("btn_exchange");
    EXPECT_EQ(m.store().get("Coin"), 20) << "short of one exchange";
    EXPECT_EQ(m.store().get("Gem"), 23);
    EXPECT_GT(m.shop_sound_count(), sounds) << "the refusal is heard";
}
