// The game's own menu scene (content/scenes/menu.json, with the menu, shop and online types)
// against the real service on loopback, and against no service at all.
#include "real_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../server/running_service.h"
#include "backend_environment.h"
#include "online/backend_manager.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"
#include "server/crypto.h"
#include "shop/shop_manager.h"

using namespace std::chrono_literals;
using backend::testing::ScratchFolder;

using online::testing::RealMenu;
using online::testing::RealMenuAgainstService;

namespace {

TEST_F(RealMenuAgainstService, FirstRunAsksForANameAndTheSwitchesShowTheOffers) {
    // The switches are in the store before the menu starts, so its first login already finds them.
    // Two are on and one is off, to see both outcomes in one run.
    ASSERT_TRUE(service_->store().set_title_data("Pack_Offone", "on", 1).ok());
    ASSERT_TRUE(service_->store().set_title_data("pack_Limited1", "off", 1).ok());
    ASSERT_TRUE(service_->store().set_title_data("pack_Limited2", "on", 1).ok());
    RealMenu menu(game_dir_.path());
    ASSERT_NE(menu.behaviour<online::backendManager>(), nullptr);
    ASSERT_TRUE(menu.settle());
    EXPECT_TRUE(player()) << "the account was made";
    EXPECT_TRUE(menu.shown("panel_displayname"));
    EXPECT_TRUE(menu.shown("packoffone"));
    // The offer is switched on, but its popup waits while the name panel is open. The last check
    // of this test sees it appear once the name is accepted.
    EXPECT_FALSE(menu.shown("popup_packoff")) << "one panel at a time";
    EXPECT_FALSE(menu.shown("pack_Limited1"));
    EXPECT_TRUE(menu.shown("pack_Limited2"));
    EXPECT_EQ(menu.errors(), 0);
    // Looks the object up anew on each call and doesn't check for null, so the name must belong to
    // an object with a Text.
    const auto text = [&](const char* name) {
        return menu.object(name)->get_component<platform::Text>()->text;
    };
    EXPECT_EQ(text("btn_name_ok_label"), menu.engine().strings().get("online.displayname_confirm"));

    // The tap puts the field in focus, and the frames after it let that take effect before any
    // text is typed.
    menu.engine().tap_ui("name_field");
    menu.frames(3);
    // The spaces around the name are there to be trimmed: the profile below must hold it without
    // them.
    menu.engine().type_text(" سهراب ");
    menu.frames(2);
    ASSERT_TRUE(menu.engine().tap_ui("btn_name_ok"));
    menu.frames(3);
    ASSERT_TRUE(menu.settle());
    // One more frame after the answer lets the panel act on it before the checks.
    menu.frames(1);
    EXPECT_FALSE(menu.shown("panel_displayname"));
    EXPECT_EQ(player()->profile.display_name, "سهراب");
    EXPECT_TRUE(menu.engine().store().has_key("username"));
    EXPECT_TRUE(menu.shown("popup_packoff")) << "the offer follows the name panel";
}

TEST_F(RealMenuAgainstService, ARefusedNameIsExplainedOnThePanelWhichCanBeClosed) {
    RealMenu menu(game_dir_.path());
    ASSERT_TRUE(menu.settle());
    ASSERT_TRUE(menu.shown("panel_displayname"));
    menu.engine().tap_ui("name_field");
    menu.frames(3);
    // The service's rules refuse this name, so the panel must stay open with the reason on it.
    menu.engine().type_text("<script>");
    menu.frames(2);
    ASSERT_TRUE(menu.engine().tap_ui("btn_name_ok"));
    menu.frames(3);
    ASSERT_TRUE(menu.settle());
    menu.frames(1);
    EXPECT_TRUE(menu.shown("panel_displayname"));
    EXPECT_EQ(menu.object("name_problem")->get_component<platform::Text>()->text,
              menu.engine().strings().get("online.name_refused_rules"));
    ASSERT_TRUE(menu.engine().tap_ui("btn_name_close"));
    menu.frames(3);
    EXPECT_FALSE(menu.shown("panel_displayname"));
    // Closing the panel mustn't count as naming the player: the key that marks a chosen name stays
    // absent.
    EXPECT_FALSE(menu.engine().store().has_key("username"));
}

TEST_F(RealMenuAgainstService, TheShopsSpecialPacksLeaveTheirRecords) {
    RealMenu menu(game_dir_.path());
    ASSERT_TRUE(menu.settle());
    auto* shop = menu.behaviour<shop::Shopmanager>();
    ASSERT_NE(shop, nullptr);
    // Buys every pack from 0 to 10. The comparison below is with the whole map, so exactly four
    // records may come of these eleven purchases, and a record from another pack would fail it.
    for (int pack = 0; pack <= 10; ++pack) shop->buyCoinAndGem(pack);
    ASSERT_TRUE(menu.settle());
    EXPECT_EQ(player()->user_data, (backend::TextMap{{"PackOff", "orvane"},
                                                     {"for u", "orvane"},
                                                     {"pack_Limited1", "orvane"},
                                                     {"pack_Limited2", "orvane"}}));
    EXPECT_EQ(menu.errors(), 0);
}

TEST(RealMenuWithoutService, TheMenuGoesOnOfflineWithoutAnError) {
    // Without this, a backend address set in the environment could give the menu a service after
    // all.
    online::testing::clear_backend_environment();
    ScratchFolder game_dir;
    RealMenu menu(game_dir.path());
    ASSERT_TRUE(menu.settle());
    EXPECT_EQ(menu.errors(), 0) << "offline play is not an error";
    EXPECT_FALSE(menu.shown("panel_displayname")) << "the scene's own state";
    auto* shop = menu.behaviour<shop::Shopmanager>();
    ASSERT_NE(shop, nullptr);
    // Read before the purchase, so the check measures the 400 coins that pack 9 adds, whatever the
    // store starts with.
    const int coins = menu.engine().store().get("Coin");
    shop->buyCoinAndGem(9);
    // Waits until anything the purchase set off has ended, so the coins are checked after a failed
    // attempt to reach a service could have touched them.
    ASSERT_TRUE(menu.settle());
    EXPECT_EQ(menu.errors(), 0);
    EXPECT_EQ(menu.engine().store().get("Coin"), coins + 400) << "the grant stands";
    // Scene 0 is the menu: being offline hasn't moved the player elsewhere.
    EXPECT_EQ(menu.engine().active_scene_index(), 0);
}

}  // namespace
