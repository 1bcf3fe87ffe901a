// Soldier and blacksmith upgrades through the shop's carousel, cards and upgrade pop-up.
#include <gtest/gtest.h>

#include "platform/skeleton_animation.h"
#include "shop_fixture.h"

using shop_test::Shop;

namespace {

// One soldier type: its carousel page, the store keys of its level, health and attack, and its
// prices. prices[0] is what leaving level 1 costs and prices[3] what leaving level 4 costs, so
// level 5 has no entry.
struct Fighter {
    int page;
    const char* level;
    const char* health;
    const char* attack;
    int prices[4];
};
// The keys must match the stored ones letter for letter, uneven spelling included:
// "Level_shieldman" goes with "Health_shiealdman", and "Level_Mace" with "Health_heavyman". A
// tidied key would seed a value that the shop never reads. Page 0 is absent because the blacksmith
// has rules of his own.
constexpr Fighter kFighters[] = {
    {1, "Level_ArraowMan", "Health_Arrowman", "power_Arrowman", {250, 500, 1000, 2000}},
    {2, "Level_Swordman", "Health_swordman", "power_swordman", {50, 70, 100, 150}},
    {3, "Level_spearman", "Health_spearman", "power_spearman", {60, 80, 120, 200}},
    {4, "Level_shieldman", "Health_shiealdman", "power_shiealdman", {80, 120, 180, 250}},
    {5, "Level_Mace", "Health_heavyman", "power_heavyman", {100, 150, 200, 250}},
    {6, "Level_Darvenor", "Health_Darvenor", "power_Darvenor", {200, 400, 600, 800}},
};

// A refusal picks one of several clips, so the tests accept a range: 0 to 3 when coins are short,
// and 4 or 5 when gems are.
bool short_of_coins(int clip) {
    return clip >= 0 && clip <= 3;
}
bool short_of_gems(int clip) {
    return clip == 4 || clip == 5;
}

// Needs both the visible lock and a button that refuses presses. Here the button is on the item
// itself, unlike in the power-up panel, where it is on a child.
bool m_shown_lock(Shop& m, const std::string& item) {
    return m.must(item + "/lock").active_self() &&
           !m.must(item).get_component<platform::Button>()->interactable;
}

}  // namespace

// Opens a separate shop for each of the 24 combinations of type and level. For the swordman at
// level 3, for example, the pop-up must show prices[2], which is 100.
TEST(SoldierUpgrades, EveryTypeIsPricedByItsLevel) {
    for (const Fighter& f : kFighters)
        for (int level = 1; level <= 4; ++level) {
            Shop m([&](auto& s) {
                shop_test::all_met(s);
                s.set(f.level, level);
            });
            m.open_card(f.page);
            EXPECT_EQ(m.price_of_upgrade(f.page), std::to_string(f.prices[level - 1]))
                << f.level << " " << level;
            EXPECT_EQ(m.sprite(shop_test::kShop + "Panel_ShowByCoin/upgrade_body/spritecoingem"),
                      m.shop().coin);
        }
}

// One coin short of the first price of 50. Coins, health, attack and level must all stay as they
// were, so a refusal cannot leave a half-applied upgrade.
TEST(SoldierUpgrades, TooFewCoinsPlaysAShortSoundAndChangesNothing) {
    Shop m([](auto& s) {
        shop_test::all_met(s);
        s.set("Coin", 49);
        s.set("Health_swordman", 100);
        s.set("power_swordman", 1);
    });
    // The card has to be opened first, since it determines which soldier the upgrade pop-up is
    // for.
    m.open_card(2);
    m.price_of_upgrade(2);
    m.confirm_upgrade();
    EXPECT_TRUE(short_of_coins(m.last_shop_sound())) << m.last_shop_sound();
    EXPECT_EQ(m.store().get("Coin"), 49);
    EXPECT_EQ(m.store().get("Health_swordman"), 100);
    EXPECT_EQ(m.store().get("power_swordman"), 1);
    EXPECT_EQ(m.store().get("Level_Swordman"), 1);
    EXPECT_FALSE(m.shown(shop_test::kShop + "Panel_ShowByCoin"))
        << "the pop-up closes as on success";
}

// Exactly 50 coins buy the first upgrade, which adds one to health, attack and level. The next
// price must then come from the new level.
TEST(SoldierUpgrades, AnUpgradeRaisesHealthAttackAndLevelForItsPrice) {
    Shop m([](auto& s) {
        shop_test::all_met(s);
        s.set("Coin", 50);
        s.set("Health_swordman", 100);
        s.set("power_swordman", 1);
    });
    m.open_card(2);
    // The card puts the current value beside the one an upgrade would give, so 100 is paired with
    // 101.
    EXPECT_EQ(m.text(shop_test::kCard + "Previous_health"), "100");
    EXPECT_EQ(m.text(shop_test::kCard + "upgrade_healths"), "101");
    m.price_of_upgrade(2);
    m.confirm_upgrade();
    EXPECT_EQ(m.store().get("Coin"), 0);
    EXPECT_EQ(m.store().get("Health_swordman"), 101);
    EXPECT_EQ(m.store().get("power_swordman"), 2);
    EXPECT_EQ(m.store().get("Level_Swordman"), 2);
    // Items are numbered from 1 and pages from 0, so page 2 is item (3).
    EXPECT_EQ(m.text(shop_test::kCarousel + "item (3)/level"), "2");
    EXPECT_EQ(m.last_shop_sound(), 10);
    EXPECT_EQ(m.text("Canvas/shop/wallet/uicoin"), "0");
    EXPECT_EQ(m.text(shop_test::kCard + "Previous_power"), "2");
    EXPECT_EQ(m.text(shop_test::kCard + "upgrade_power"), "3");

    const std::string effect = shop_test::kCarousel + "item (3)/levelup";
    EXPECT_TRUE(m.shown(effect));
    EXPECT_EQ(
        m.must(effect).get_component<platform::SkeletonAnimation>()->current(0)->animation_name(),
        "animation");
    // confirm_upgrade has already let 0.1 s pass, so the effect is looked at about 1.4 s and 1.6 s
    // after the press, on either side of its end at 1.5 s.
    m.seconds(1.3);
    EXPECT_TRUE(m.shown(effect));
    m.seconds(0.2);
    EXPECT_FALSE(m.shown(effect)) << "the level-up effect shows for 1.5 s";

    EXPECT_EQ(m.price_of_upgrade(2), "70");
}

// Going from level 4 to 5 takes all 2000 coins. The card must then show the tick, drop the preview
// values because there is no next level, and disable its button.
TEST(SoldierUpgrades, TheLastUpgradeCompletesTheCard) {
    Shop m([](auto& s) {
        shop_test::all_met(s);
        s.set("Coin", 2000);
        s.set("Level_ArraowMan", 4);
    });
    m.open_card(1);
    EXPECT_EQ(m.price_of_upgrade(1), "2000");
    m.confirm_upgrade();
    EXPECT_EQ(m.store().get("Level_ArraowMan"), 5);
    EXPECT_EQ(m.store().get("Coin"), 0);
    EXPECT_TRUE(m.shown(shop_test::kCard + "tikupgrade"));
    EXPECT_EQ(m.text(shop_test::kCard + "upgrade_healths"), "");
    EXPECT_EQ(m.text(shop_test::kCard + "upgrade_power"), "");
    auto& button = m.must(shop_test::kCard + "btn_upgrade");
    EXPECT_EQ(button.get_component<platform::Image>()->sprite, m.shop().up_sprite);
    EXPECT_FALSE(button.get_component<platform::Button>()->interactable);

    // At level 5 nothing more happens, even if the pop-up is reached.
    m.store().set("Coin", 5000);
    // Calls the purchase directly, past the disabled button. With 5000 coins in hand the price
    // cannot be what stops it, so only the level check can.
    m.shop().Upgrade_Soljers();
    EXPECT_EQ(m.store().get("Level_ArraowMan"), 5);
    EXPECT_EQ(m.store().get("Coin"), 5000);
}

// Covers the levels on both sides of the price. Levels 1 and 3 cost coins and level 2 costs gems,
// but 4 and 5 both cost gems, so the currency cannot be derived from whether the level is odd or
// even.
TEST(SoldierUpgrades, BlacksmithLevelsAlternateCoinsAndGems) {
    struct Case {
        int level, coins, gems;
        const char* price;
        bool gem_priced, bought;
    };
    // Several cases are rich in the wrong currency: 500 gems do not make up for 19 coins at a
    // price of 20, nor 1000 coins for 99 gems at a price of 100.
    for (Case c : {Case{1, 20, 0, "20", false, true}, Case{1, 19, 500, "20", false, false},
                   Case{2, 1000, 99, "100", true, false}, Case{2, 0, 100, "100", true, true},
                   Case{3, 500, 0, "500", false, true}, Case{4, 0, 200, "200", true, true},
                   Case{5, 5000, 999, "1000", true, false}, Case{5, 0, 1000, "1000", true, true}}) {
        Shop m([&](auto& s) {
            shop_test::all_met(s);
            // The blacksmith's level is kept under two keys. Both are seeded alike, and a purchase
            // has to raise both or neither.
            s.set("LvL_Smith", c.level);
            s.set("Level_BlackSmith", c.level);
            s.set("Coin", c.coins);
            s.set("Gem", c.gems);
        });
        m.open_card(0);
        EXPECT_EQ(m.text(shop_test::kSmithCard + "Previous_iron"), std::to_string(c.level));
        EXPECT_EQ(m.price_of_upgrade(0), c.price) << c.level;
        EXPECT_EQ(m.sprite(shop_test::kShop + "Panel_ShowByCoin/upgrade_body/spritecoingem"),
                  c.gem_priced ? m.shop().Gem : m.shop().coin);
        m.confirm_upgrade();
        const int price = std::stoi(c.price);
        EXPECT_EQ(m.store().get("Level_BlackSmith"), c.level + (c.bought ? 1 : 0)) << c.level;
        EXPECT_EQ(m.store().get("LvL_Smith"), c.level + (c.bought ? 1 : 0));
        // Only the currency that the price is in may drop, and only when the purchase went
        // through; the other balance must not move.
        EXPECT_EQ(m.store().get("Coin"), c.coins - (c.bought && !c.gem_priced ? price : 0));
        EXPECT_EQ(m.store().get("Gem"), c.gems - (c.bought && c.gem_priced ? price : 0));
        // The accepted clips depend on the currency, so running out of gems must not play a line
        // about coins.
        const int clip = m.last_shop_sound();
        if (c.bought)
            EXPECT_EQ(clip, 10);
        else
            EXPECT_TRUE(c.gem_priced ? short_of_gems(clip) : short_of_coins(clip)) << clip;
    }
}

// The blacksmith has one level more than the soldiers: buying at 5 takes him to 6, where his card
// is complete.
TEST(SoldierUpgrades, BlacksmithAtTheLastLevelShowsTheTickAndKeepsThePrice) {
    Shop m([](auto& s) {
        shop_test::all_met(s);
        s.set("Level_BlackSmith", 5);
        s.set("LvL_Smith", 5);
        s.set("Gem", 1000);
    });
    m.open_card(0);
    m.price_of_upgrade(0);
    m.confirm_upgrade();
    // An assertion that ends the test, because everything after it describes a card at level 6.
    ASSERT_EQ(m.store().get("Level_BlackSmith"), 6);
    EXPECT_TRUE(m.shown(shop_test::kSmithCard + "tikupgradeiroman"));
    EXPECT_EQ(m.text(shop_test::kSmithCard + "upgrade_iron"), "");
    auto& button = m.must(shop_test::kSmithCard + "btn_Upgradeironman");
    EXPECT_EQ(button.get_component<platform::Image>()->sprite, m.shop().up_sprite);
    EXPECT_FALSE(button.get_component<platform::Button>()->interactable);
    // Pricing at level 6 leaves the label, icon and flags as they were.
    auto& shop = m.shop();
    // Called directly because the card's button no longer responds.
    shop.Btn_ShowPanelByCoin();
    EXPECT_EQ(m.text(shop_test::kShop + "Panel_ShowByCoin/upgrade_body/txtCustcoin"), "1000");
    EXPECT_TRUE(shop.needgem);
    EXPECT_FALSE(shop.needcoin);
}

TEST(SoldierUpgrades, ItemsOfTypesNeverUsedInBattleStayLocked) {
    // Nothing is seeded beyond the level, so no type counts as used and all seven items must be
    // locked.
    Shop fresh;
    for (int page = 0; page < 7; ++page) {
        const std::string item = shop_test::kCarousel + "item (" + std::to_string(page + 1) + ")";
        EXPECT_TRUE(m_shown_lock(fresh, item)) << item;
    }
    // Two stored keys unlock two items: LvL_Smith opens page 0 and Health_swordman opens page 2.
    Shop some([](auto& s) {
        s.set("LvL_Smith", 1);
        s.set("Health_swordman", 100);
    });
    for (int page = 0; page < 7; ++page) {
        const std::string item = shop_test::kCarousel + "item (" + std::to_string(page + 1) + ")";
        const bool met = page == 0 || page == 2;
        EXPECT_EQ(some.must(item + "/lock").active_self(), !met) << item;
        EXPECT_EQ(some.must(item).get_component<platform::Button>()->interactable, met) << item;
    }
    // A locked item opens no card.
    some.tap("btn_next");
    some.seconds(0.4);
    // One step from the start leads to page 1, whose item (2) has no stored health and so remains
    // locked.
    some.tap("item (2)");
    EXPECT_FALSE(some.shown(shop_test::kShop + "bg_info"));
}

// A locked card is greyed but solid (the wall never shows through it), and its caption says
// what opens it: the blacksmith's first battle, a soldier's first placement.
TEST(SoldierUpgrades, LockedItemsAreSolidAndSayHowTheyUnlock) {
    Shop fresh;
    const auto& strings = fresh.e().strings();
    for (int page = 0; page < 7; ++page) {
        const std::string item = shop_test::kCarousel + "item (" + std::to_string(page + 1) + ")";
        platform::GameObject& card = fresh.must(item);
        const auto* button = card.get_component<platform::Button>();
        // The tint read below applies only to a disabled button, so the test stops here if the
        // item can be pressed.
        ASSERT_FALSE(button->interactable) << item;
        // The alpha that reaches the screen is the image's own multiplied by the tint's. An opaque
        // picture with a tint of 0.5 would be drawn half transparent, so the product is tested and
        // not either factor alone.
        const float drawn_alpha =
            card.get_component<platform::Image>()->color.a * button->disabled_tint.a;
        EXPECT_FLOAT_EQ(drawn_alpha, 1) << item;
        const std::string caption = fresh.text(item + "/lock/lock_text");
        // The expected caption comes from the same string table that the game uses, so rewording
        // or translating it does not break the test. Only page 0 has the blacksmith's text.
        EXPECT_EQ(caption,
                  strings.get(page == 0 ? "shop.soldier_locked" : "shop.soldier_locked_place"))
            << item;
    }
}
