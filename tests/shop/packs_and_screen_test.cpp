// Currency packs, the one-time offer, the shop screen's panels, sounds and pop-ups.
#include <gtest/gtest.h>

#include "platform/strings.h"
#include "platform/ui.h"
#include "progress/rewards.h"
#include "shop/earned_packs.h"
#include "shop_fixture.h"

using shop_test::Shop;

namespace {

// The tests load the whole shop scene through a fixture, seed saved values before it starts, then
// tap buttons or call the shop's handlers and let game time pass. What counts is what a player
// would notice or keep: saved coins, gems and markers, label texts, which objects are shown, and
// the number of the last sound. A fresh scene is built for each case that changes saved values, so
// no purchase leaks into the next. Object paths are built from shared prefixes, so moving a panel
// in the scene means changing them here too.
const std::string kPacks = shop_test::kShop + "panels/panel_packs/";

}  // namespace

TEST(CurrencyPacks, EveryPackGrantsItsRowAndTheSpecialOnesLeaveARecord) {
    struct Case {
        int num, coins, gems;
        bool record;
    };
    // Each case starts from 100 coins and 20 gems, so pack 6 must end at 7600 and 660. Numbers 10
    // and -1 have no row: they grant nothing, yet the same single sound is expected.
    for (Case c : {Case{0, 1000, 0, false}, Case{1, 3000, 0, false}, Case{2, 7000, 0, false},
                   Case{3, 0, 500, false}, Case{4, 0, 2000, false}, Case{5, 0, 5000, false},
                   Case{6, 7500, 640, true}, Case{7, 1850, 1450, true}, Case{8, 7955, 5980, true},
                   Case{9, 400, 50, true}, Case{10, 0, 0, false}, Case{-1, 0, 0, false}}) {
        Shop m([](auto& s) {
            s.set("Coin", 100);
            s.set("Gem", 20);
        });
        m.seconds(1.2);  // the offline login has failed by now
        // The count is taken after the scene has settled, so the one sound more that is expected
        // below can only come from the purchase.
        const int sounds = m.shop_sound_count();
        m.shop().buyCoinAndGem(c.num);
        m.e().run_frames(2);
        EXPECT_EQ(m.store().get("Coin"), 100 + c.coins) << c.num;
        EXPECT_EQ(m.store().get("Gem"), 20 + c.gems) << c.num;
        EXPECT_EQ(m.text("Canvas/shop/wallet/uicoin"), std::to_string(100 + c.coins));
        EXPECT_EQ(m.last_shop_sound(), 6);
        EXPECT_EQ(m.shop_sound_count(), sounds + 1);
        // Offline is how the game is played without a service: no record is an error.
        EXPECT_EQ(m.log_lines_with("Error to Login"), 0) << c.num;
        EXPECT_EQ(m.log_lines_with("ERROR"), 0) << c.num;
        // Pack 9 is the one-time offer, and no other number may leave its marker, or the offer
        // would vanish without having been granted.
        EXPECT_EQ(m.store().has_key("foru"), c.num == 9);
    }
}

// This goes through the button where the test above calls the handler directly. The wallet starts
// empty, so the 400 coins are exactly the row of pack 9.
TEST(CurrencyPacks, TheOneTimePackIsWithdrawnOnceGranted) {
    Shop m;
    m.open_tab(2);
    ASSERT_TRUE(m.shown(kPacks + "packforu"));
    m.tap("packforu");
    EXPECT_EQ(m.store().get("foru"), 1);
    EXPECT_EQ(m.store().get("Coin"), 400);
    EXPECT_FALSE(m.shown(kPacks + "packforu"));
}

// Packs 0 to 5 grant only once earned (a chest, a chapter's end), once each, and say so.
TEST(CurrencyPacks, APackGrantsOnlyOnceEarnedAndOnlyOnce) {
    // The saved marker has three states: absent for not earned, 1 for earned and waiting, 2 for
    // taken. Pack 3 starts waiting, pack 1 taken, and packs 0 and 4 have no marker.
    Shop m([](auto& s) {
        s.set("PackEarned_3", 1);
        s.set("PackEarned_1", 2);
    });
    m.open_tab(2);
    const auto& strings = m.e().strings();
    const auto button = [&](int pack) {
        return m.must(kPacks + "pack (" + std::to_string(pack) + ")")
            .get_component<platform::Button>();
    };
    const auto hint = [&](int pack) {
        return m.text(kPacks + "pack (" + std::to_string(pack) + ")/earn_hint");
    };
    m.tap("pack (0)");
    EXPECT_EQ(m.store().get("Coin"), 0) << "a pack not earned grants nothing";
    EXPECT_FALSE(button(0)->interactable);
    EXPECT_EQ(hint(0),
              platform::fill_in(strings.get("campaign.pack_locked_level"), "{level}", "60"));
    // The number of stars is read from the reward table itself, so a change there does not break
    // this line, unlike the level 60 above, which is written out.
    EXPECT_EQ(hint(4), platform::fill_in(strings.get("campaign.pack_locked_stars"), "{stars}",
                                         std::to_string(progress::kStarChests[3].stars)));
    EXPECT_FALSE(button(1)->interactable) << "taken before";
    EXPECT_EQ(hint(1), strings.get("campaign.pack_taken"));
    EXPECT_TRUE(button(3)->interactable);
    EXPECT_EQ(hint(3), strings.get("campaign.pack_ready"));
    m.tap("pack (3)");
    EXPECT_EQ(m.store().get("Gem"), 500) << "granted as its row in the pack table";
    EXPECT_EQ(m.store().get("PackEarned_3"), 2);
    EXPECT_FALSE(button(3)->interactable);
    EXPECT_EQ(hint(3), strings.get("campaign.pack_taken"));
    m.tap("pack (3)");
    // Calling take directly goes around the disabled button. The guard must sit in take itself,
    // both for a pack already taken and for one never earned, or another caller could grant it
    // again.
    m.e().scene()->find_object_of_type<shop::earned_packs>()->take(3);
    m.e().scene()->find_object_of_type<shop::earned_packs>()->take(0);
    EXPECT_EQ(m.store().get("Gem"), 500) << "granted once";
    EXPECT_EQ(m.store().get("Coin"), 0);
}

TEST(CurrencyPacks, AStoredMarkerOfAnyValueHidesTheOffer) {
    // The marker is present with the value 0, so a check of its value instead of its presence
    // would still show the offer.
    Shop m([](auto& s) { s.set("foru", 0); });
    // The pack's own flag is read because its panel has not been opened, and a hidden panel would
    // make it look hidden in any case.
    EXPECT_FALSE(m.must(kPacks + "packforu").active_self());
    EXPECT_FALSE(m.must(kPacks + "packoffone").active_self())
        << "special offers wait for the backend's switches";
}

TEST(CurrencyPacks, TotalsStopAtTheLargestValue) {
    Shop m([](auto& s) { s.set("Coin", 2147483000); });
    // Pack 2 adds 7000 coins, which would give 2147490000, beyond the 2147483647 that a 32-bit
    // integer holds. The total has to stop there and not wrap round to a negative wallet.
    m.shop().buyCoinAndGem(2);
    EXPECT_EQ(m.store().get("Coin"), 2147483647);
}

// The gold mark under a tab follows the panel shown, from the first opening of the shop on.
bool tab_marked(Shop& m, int tab) {
    // The mark is a child that repeats its tab's name with _on added, so the name is used twice in
    // the path.
    const std::string name = "tab_shop (" + std::to_string(tab) + ")";
    return m.must(shop_test::kShop + name + "/" + name + "_on").active_self();
}

TEST(ShopScreen, ExactlyOnePanelIsShownAfterATab) {
    Shop m;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tab_marked(m, i), i == 0) << "the soldiers' panel opens first";
    // The screen opens on panel 0, so with this order each step is a real change of panel and none
    // taps the tab already open.
    for (int tab : {2, 0, 1}) {
        m.open_tab(tab);
        const auto& panels = m.shop().panels;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panels[static_cast<size_t>(i)]->active_self(), i == tab) << tab;
            EXPECT_EQ(tab_marked(m, i), i == tab) << tab;
        }
        EXPECT_EQ(m.last_shop_sound(), 7);
    }
}

TEST(ShopScreen, BackToMenuHidesTheShopWithTheCloseSound) {
    Shop m;
    m.tap("btn_shop_close");
    EXPECT_FALSE(m.shown("Canvas/shop"));
    EXPECT_EQ(m.last_shop_sound(), 8);
    // Closing hides the shop's object on the canvas but must leave its script running, or the menu
    // would lose the sounds it plays through it.
    EXPECT_TRUE(m.shop().is_active_and_enabled()) << "the menu keeps using the shop's sound bank";
}

TEST(ShopScreen, ChangingPanelsReleasesTheCarouselAndSendsPageSixToFour) {
    struct Case {
        int page, after;
    };
    // Page 6 is the only one of the three that moves, to page 4. Pages 3 and 0 show that the
    // others stay put.
    for (Case c : {Case{6, 4}, Case{3, 3}, Case{0, 0}}) {
        Shop m([](auto& s) { shop_test::all_met(s); });
        m.open_card(c.page);
        // An open card locks sideways scrolling. Checking this first gives the later check its
        // meaning: it was the change of panel that released the carousel.
        ASSERT_FALSE(m.carousel()._scrollRectComponent->horizontal);
        // What a tab does; the card's mask keeps the tab buttons themselves out of reach.
        m.shop().show_panels(2);
        m.seconds(1);
        EXPECT_EQ(m.carousel().current_page(), c.after);
        EXPECT_TRUE(m.carousel()._scrollRectComponent->horizontal);
        EXPECT_FALSE(m.shown(shop_test::kShop + "bg_info"));
        EXPECT_FALSE(m.shown(shop_test::kShop + "bg_info_ironman"));
        EXPECT_FALSE(m.shown(shop_test::kShop + "BG_mask"));
    }
}

TEST(ShopScreen, FocusingThePageOfTheBlacksmithOpensItsCardAndOnlyItsPicture) {
    Shop m([](auto& s) { shop_test::all_met(s); });
    m.open_card(0);
    EXPECT_TRUE(m.shown(shop_test::kShop + "bg_info_ironman"));
    EXPECT_FALSE(m.shown(shop_test::kShop + "bg_info"));
    EXPECT_NEAR(m.must(shop_test::kShop + "bg_info_ironman")
                    .get_component<platform::RectTransform>()
                    ->anchored_position.x,
                -0.7f, 1e-4);
    // While the card is open only picture 0 may remain, and closing it has to bring back all of
    // them, or the carousel would be left with gaps.
    const auto& pictures = m.carousel().img;
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i]->active_self(), i == 0) << i;
    m.tap("btn_smith_close");
    EXPECT_FALSE(m.shown(shop_test::kShop + "bg_info_ironman"));
    for (const auto& p : pictures) EXPECT_TRUE(p->active_self());
}

TEST(ShopScreen, LockedItemsExplainThemselvesInAPopUpThatGrowsAndShrinks) {
    Shop m;
    auto& popup = m.must(shop_test::kShop + "popup_soldier_locked");
    m.tap("item (1)", 2);  // its lock marker takes the press
    m.seconds(1.0);
    EXPECT_NEAR(popup.local_scale().x, 0.8851f, 1e-3);
    EXPECT_NEAR(popup.local_scale().y, 0.4204402f, 1e-3);
    m.seconds(0.55);
    // The pop-up goes away by shrinking to nothing, not by being switched off, so it is still
    // active at the end.
    EXPECT_EQ(popup.local_scale(), (platform::Vec3{0, 0, 0}));
    EXPECT_TRUE(popup.active_self());
}

TEST(ShopScreen, ThePopUpsWaitFollowsGameTime) {
    Shop m;
    auto& popup = m.must(shop_test::kShop + "popup_soldier_locked");
    m.e().clock().set_time_scale(0.5f);
    m.shop().popupLevelInfo(platform::ObjectRef(&popup));
    // At half speed 2.0 seconds give 1.0 of game time, and the 1.1 after it bring the total to
    // 1.55. Those are the two moments checked in the test above, so the same sizes are expected.
    m.seconds(2.0);  // one second of game time: grown, not yet shrinking
    EXPECT_NEAR(popup.local_scale().x, 0.8851f, 1e-3);
    m.seconds(1.1);
    EXPECT_EQ(popup.local_scale(), (platform::Vec3{0, 0, 0}));
}

TEST(ShopScreen, DarvenorSpeaksOnlyWithHisThreeLines) {
    Shop m;
    // The array is indexed by sound number, so it needs 14 places for number 13. The two range
    // checks come before the write and keep the index inside it.
    bool heard[14] = {};
    // The line is picked at random. If the three are equally likely, the chance that 60 clicks
    // miss one of them is below one in a billion.
    for (int i = 0; i < 60; ++i) {
        m.shop().darvenorClick();
        const int clip = m.last_shop_sound();
        ASSERT_GE(clip, 11);
        ASSERT_LE(clip, 13);
        heard[clip] = true;
    }
    EXPECT_TRUE(heard[11] && heard[12] && heard[13]);
}

TEST(ShopScreen, DarvenorsVoiceButtonSitsOnHisPage) {
    Shop m([](auto& s) { shop_test::all_met(s); });
    // Six steps from the first page lead to his, with a pause after each so that the carousel
    // comes to rest before the next tap.
    for (int i = 0; i < 6; ++i) {
        m.tap("btn_next");
        m.seconds(0.4);
    }
    m.tap("btn_darvenor_voice");
    const int clip = m.last_shop_sound();
    EXPECT_GE(clip, 11);
    EXPECT_LE(clip, 13);
    EXPECT_FALSE(m.shown(shop_test::kShop + "bg_info")) << "the voice does not open the card";
}
