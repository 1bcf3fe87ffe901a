// The shop of the real menu scene, opened as a player opens it.
#pragma once

#include "../menu/menu_fixture.h"
#include "menu/page_carousel.h"

namespace shop_test {

inline const std::string kShop = "Canvas/shop/";
inline const std::string kPowers = kShop + "panels/panel_powers/";
inline const std::string kCarousel = kShop + "panels/panel_soldiers/scroll_soldiers/content/";
inline const std::string kCard = kShop + "bg_info/";
inline const std::string kSmithCard = kShop + "bg_info_ironman/";

// Every soldier type has been used in battle, so no carousel item is locked.
inline void all_met(platform::ProgressStore& s) {
    s.set("LvL_Smith", 1);
    for (const char* key : {"Health_Arrowman", "Health_swordman", "Health_spearman",
                            "Health_shiealdman", "Health_heavyman", "Health_Darvenor"})
        s.set(key, 10);
}

// The menu with the shop open; "levelG" 3 opens it unless `seed` stores another level.
class Shop : public menu_test::MenuScene {
  public:
    explicit Shop(std::function<void(platform::ProgressStore&)> seed = {})
        : MenuScene(3, [seed](platform::ProgressStore& s) {
              s.set("levelG", 3);
              if (seed) seed(s);
          }) {
        tap("btn_shop");
        seconds(0.6);
    }

    // Found by its place, so that it is found while its panel is hidden too.
    menu::ScrollSnapRect& carousel() {
        return *must(kShop + "panels/panel_soldiers/scroll_soldiers")
                    .get_component<menu::ScrollSnapRect>();
    }

    // Steps the carousel to a soldier page with its arrow and opens that page's card.
    void open_card(int page) {
        for (int i = 0; i < page; ++i) {
            tap("btn_next");
            seconds(0.4);
        }
        ASSERT_EQ(carousel().current_page(), page);
        tap("item (" + std::to_string(page + 1) + ")");
        seconds(1.8);  // the card slides in
    }
    // Opens the upgrade pop-up of the open card; returns the price it shows.
    std::string price_of_upgrade(int page) {
        tap(page == 0 ? "btn_Upgradeironman" : "btn_upgrade");
        seconds(0.5);
        return text(kShop + "Panel_ShowByCoin/upgrade_body/txtCustcoin");
    }
    void confirm_upgrade() {
        tap("btn_upgrade_yes");
        seconds(0.1);
    }
    void open_tab(int tab) {
        tap("tab_shop (" + std::to_string(tab) + ")");
        seconds(0.6);
    }
};

}  // namespace shop_test
