// Spending coins and gems between levels through the menu scene's shop, as a player does: open
// the shop, open an item, read its price, confirm or cancel. One small priority list per
// strategy; nothing is bought with real money: of the currency packs only those the campaign has
// earned are taken, and the map's star chests are opened on the way.
#pragma once

#include <map>

#include "strategy.h"

namespace platform {
class Engine;
}

namespace bot {

struct ShopVisit {
    bool opened = false;  // the shop opens from level 3
    int bought = 0;
    int coins_spent = 0;
    int gems_spent = 0;
    // What came in without a price: earned packs, the map's chests, the exchange's gems.
    int coins_gained = 0;
    int gems_gained = 0;
    int gems_exchanged = 0;       // of them, the exchange's
    int cheapest_coin_price = 0;  // the cheapest coin item seen and left unbought; 0 if none
    int cheapest_gem_price = 0;
};

// What a player remembers of the shop from one visit to the next: the last price seen of each
// item (a price changes only when the item is bought). An item whose price the wallet does not
// cover is not opened again.
struct ShopMemory {
    struct Price {
        int amount = 0;
        bool gems = false;
    };
    std::map<int, Price> prices;  // by item
};

// From the main menu: shops by the strategy's list until nothing more is worth buying, then
// closes the shop. The menu is left showing its main screen.
ShopVisit go_shopping(platform::Engine& engine, Strategy strategy, ShopMemory& memory);

}  // namespace bot
