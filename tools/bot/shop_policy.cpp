// The bot's spending between levels through the shop's controls.
#include "shop_policy.h"

#include <algorithm>
#include <string>
#include <vector>

#include "field_view.h"
#include "menu_taps.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"
#include "progress/keys.h"
#include "progress/rewards.h"
#include "progress/rules.h"

namespace bot {

namespace {

const std::string kShop = "Canvas/shop/";
const std::string kSoldierItems = kShop + "panels/panel_soldiers/scroll_soldiers/content/item (";
const std::string kPowerItems = kShop + "panels/panel_powers/";

// One thing the shop sells. A soldier page is 0 for the blacksmith, then roster index + 1; a
// power item is 0 fire, 1 volley, 2 horse, 3 castle.
struct Item {
    enum class Kind { Soldier, Power, Exchange } kind;
    int index;
    int keep_stock = 0;  // power-up stocks: bought only while the stock is below this; the
                         // exchange: only while the coins stay above this
    bool spare = false;  // bought only while no castle upgrade is waiting for gems
};

constexpr Item spare(Item item) {
    item.spare = true;
    return item;
}

constexpr Item soldier(int page) {
    return {Item::Kind::Soldier, page};
}
constexpr Item power(int index, int keep = 0) {
    return {Item::Kind::Power, index, keep};
}
// Gems for coins, while the coins stay above `reserve` after it.
constexpr Item exchange(int reserve) {
    return {Item::Kind::Exchange, 0, reserve};
}
// What the exchange keeps back: the next upgrades' coins come from the payouts.
constexpr int kExchangeReserve = kCoinReserve;
// Shop pages and power-up items by index.
constexpr int kSmith = 0, kFire = 0, kVolley = 1, kHorse = 2, kCastle = 3;

// Each strategy's wishes, most wanted first. The weak one upgrades the soldier it plays.
std::vector<Item> wishes(Strategy s) {
    switch (s) {
        case Strategy::Weak:
            return {soldier(2), soldier(kSmith), exchange(kExchangeReserve)};
        case Strategy::Medium:
            // Spare coins, once the upgrades it wants are bought, keep a few fires in stock.
            return {power(kCastle),  soldier(kSmith),           soldier(2), soldier(1), soldier(3),
                    power(kFire, 3), exchange(kExchangeReserve)};
        case Strategy::Strong:
            // A few fires for the next battle first; then what lasts: the castle, the smith,
            // the soldiers it plays most, more fires; gems go to the castle, and once it is
            // bought out to volleys and horses (the shop's gem income is about one volley a
            // level).
            return {power(kFire, 4),
                    power(kCastle),
                    soldier(kSmith),
                    soldier(1),
                    soldier(6),
                    soldier(4),
                    soldier(3),
                    soldier(5),
                    soldier(2),
                    power(kFire, 10),
                    spare(power(kVolley, 4)),
                    spare(power(kHorse, 2)),
                    spare(power(kVolley, 10)),
                    exchange(kExchangeReserve)};
        case Strategy::ArchersOnly:
        case Strategy::OneMelee: {
            // The strong player's shopping for the one soldier it plays: the arrow man's page
            // is 1, the swordman's 2.
            const int page = s == Strategy::ArchersOnly ? 1 : 2;
            return {power(kFire, 4),           power(kCastle),
                    soldier(kSmith),           soldier(page),
                    power(kFire, 10),          spare(power(kVolley, 4)),
                    spare(power(kHorse, 2)),   spare(power(kVolley, 10)),
                    exchange(kExchangeReserve)};
        }
        case Strategy::NoPowerUps:
            return {power(kCastle), soldier(kSmith), soldier(1),
                    soldier(3),     soldier(4),      soldier(2),
                    soldier(5),     soldier(6),      exchange(kExchangeReserve)};
        case Strategy::NeverShop:
            return {};
    }
    return {};
}

using Price = ShopMemory::Price;

int memory_key(const Item& item) {
    return (item.kind == Item::Kind::Soldier ? 0 : 100) + item.index;
}

Price read_price(platform::Engine& engine, const char* label, const char* icon) {
    Price p;
    p.amount = label_number(engine, label, 1 << 30);
    platform::GameObject* o = engine.scene()->find(icon);
    auto* image = o ? o->get_component<platform::Image>() : nullptr;
    p.gems = image && image->sprite.find("gem") != std::string::npos;
    return p;
}

struct Wallet {
    int coins = 0;
    int gems = 0;
};

Wallet wallet(platform::Engine& engine) {
    return {label_number(engine, "uicoin"), label_number(engine, "uigem")};
}

// The wallet where the shop's labels are not shown (the map).
Wallet wallet_of_store(platform::Engine& engine) {
    return {engine.store().get(progress::kCoin), engine.store().get(progress::kGem)};
}

class Shopper {
  public:
    Shopper(platform::Engine& engine, ShopVisit& visit, ShopMemory& memory)
        : engine_(engine), visit_(visit), memory_(memory) {}

    // Opens the item, reads its price and confirms when the wallet covers it. An item last seen
    // at a price the wallet does not reach is left shut.
    bool buy(const Item& item) {
        const int key = memory_key(item);
        if (item.spare && memory_.prices.count(memory_key(power(kCastle)))) return false;
        if (auto known = memory_.prices.find(key); known != memory_.prices.end())
            if (!affordable(known->second, wallet(engine_))) {
                note_unbought(known->second);
                return false;
            }
        current_ = key;
        if (item.kind == Item::Kind::Exchange) return buy_exchange(item.keep_stock);
        return item.kind == Item::Kind::Soldier ? buy_upgrade(item.index) : buy_power(item);
    }

    // The free gifts waiting in the shop: every earned pack, taken once.
    void take_packs() {
        press(engine_, kShop + "tab_shop (2)");
        for (int pack = 0; pack < 6; ++pack) {
            const Wallet w = wallet(engine_);
            if (!press(engine_, kShop + "panels/panel_packs/pack (" + std::to_string(pack) + ")"))
                continue;
            const Wallet after = wallet(engine_);
            visit_.coins_gained += after.coins - w.coins;
            visit_.gems_gained += after.gems - w.gems;
        }
    }

  private:
    static bool affordable(const Price& price, const Wallet& w) {
        return price.amount > 0 && (price.gems ? w.gems : w.coins) >= price.amount;
    }

    bool decide(const Price& price, const char* yes, const char* no) {
        const Wallet w = wallet(engine_);
        memory_.prices[current_] = price;
        if (!affordable(price, w)) {
            note_unbought(price);
            press(engine_, no);
            return false;
        }
        memory_.prices.erase(current_);  // the next level of the item has its own price
        if (!press(engine_, yes)) return false;
        const Wallet after = wallet(engine_);
        const int spent = price.gems ? w.gems - after.gems : w.coins - after.coins;
        if (spent <= 0) return false;
        (price.gems ? visit_.gems_spent : visit_.coins_spent) += spent;
        ++visit_.bought;
        return true;
    }

    void note_unbought(const Price& price) {
        int& cheapest = price.gems ? visit_.cheapest_gem_price : visit_.cheapest_coin_price;
        if (price.amount > 0 && price.amount < (1 << 30) &&
            (cheapest == 0 || price.amount < cheapest))
            cheapest = price.amount;
    }

    bool buy_exchange(int reserve) {
        press(engine_, kShop + "tab_shop (1)");
        const Wallet w = wallet(engine_);
        if (w.coins - progress::kGemExchange.coins < reserve) return false;
        if (!press(engine_, kPowerItems + "item (5)/btn_exchange")) return false;
        const Wallet after = wallet(engine_);
        if (after.coins >= w.coins) return false;
        visit_.coins_spent += w.coins - after.coins;
        visit_.gems_gained += after.gems - w.gems;
        visit_.gems_exchanged += after.gems - w.gems;
        ++visit_.bought;
        return true;
    }

    bool buy_upgrade(int page) {
        press(engine_, kShop + "tab_shop (0)");
        if (!press(engine_, kSoldierItems + std::to_string(page + 1) + ")")) return false;
        engine_.run_seconds(1.8);  // the card slides in
        const bool smith = page == kSmith;
        const std::string card = kShop + (smith ? "bg_info_ironman/" : "bg_info/");
        bool bought = false;
        if (press(engine_, card + (smith ? "btn_Upgradeironman" : "btn_upgrade")))
            bought = decide(read_price(engine_, "txtCustcoin", "spritecoingem"), "btn_upgrade_yes",
                            "btn_upgrade_no");
        press(engine_, card + (smith ? "btn_smith_close" : "btn_card_close"));
        engine_.run_seconds(0.5);
        return bought;
    }

    bool buy_power(const Item& item) {
        static constexpr const char* kButtons[] = {
            "item (2)/btn_power_fire", "item (3)/btn_power_volley", "item (4)/btn_power_horse",
            "item (1)/btn_castelup"};
        static constexpr const char* kStocks[] = {"amount_fire", "amount_volley", "amount_horse"};
        press(engine_, kShop + "tab_shop (1)");
        if (item.keep_stock > 0 &&
            label_number(engine_, kStocks[item.index], item.keep_stock) >= item.keep_stock)
            return false;
        if (!press(engine_, kPowerItems + kButtons[item.index])) return false;
        if (!engine_.scene()->find("Panel_ShowPowerByCoin")) return false;  // nothing more to buy
        return decide(read_price(engine_, "txtCountCoinpower", "spritecoinandgem2"),
                      "btn_power_yes", "btn_power_no");
    }

    platform::Engine& engine_;
    ShopVisit& visit_;
    ShopMemory& memory_;
    int current_ = 0;
};

}  // namespace

// The map's chests whose stars are reached, each opened once, with their messages read.
void open_chests(platform::Engine& engine, ShopVisit& visit) {
    if (!press(engine, "btn_map")) return;
    engine.run_seconds(0.5);
    for (int chest = 0; chest < static_cast<int>(progress::kStarChests.size()); ++chest) {
        const Wallet w = wallet_of_store(engine);
        if (!press(engine, "Canvas/map/map_chests/chest (" + std::to_string(chest) + ")")) continue;
        for (int i = 0; i < 8 && press(engine, "btn_notice_ok"); ++i) engine.run_frames(3);
        visit.gems_gained += wallet_of_store(engine).gems - w.gems;
    }
    press(engine, "btn_map_close");
    engine.run_seconds(0.5);
}

ShopVisit go_shopping(platform::Engine& engine, Strategy strategy, ShopMemory& memory) {
    ShopVisit visit;
    open_chests(engine, visit);
    if (!press(engine, "btn_shop")) return visit;
    engine.run_seconds(1);
    if (!engine.scene()->find("shop")) return visit;  // opens from level 3
    visit.opened = true;
    Shopper shopper(engine, visit, memory);
    shopper.take_packs();
    const std::vector<Item> list = wishes(strategy);
    // Most wanted first: after each purchase the list starts again from the top.
    for (int purchases = 0; purchases < 40;) {
        visit.cheapest_coin_price = visit.cheapest_gem_price = 0;
        bool bought = false;
        for (const Item& item : list)
            if (shopper.buy(item)) {
                bought = true;
                ++purchases;
                break;
            }
        if (!bought) break;
    }
    press(engine, kShop + "btn_shop_close");
    engine.run_seconds(0.5);
    return visit;
}

}  // namespace bot
