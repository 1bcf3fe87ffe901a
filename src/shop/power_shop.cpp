// The power-up shop: stocks of fire (coins), arrow volleys and horses (gems), castle upgrades.
#include <array>
#include <string>

#include "menu/scene_refs.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/tweens.h"
#include "progress/keys.h"
#include "progress/rules.h"
#include "shop/shop_manager.h"

namespace shop {

namespace {

// The castle's item follows the power-ups' items.
constexpr int kCastle = static_cast<int>(progress::kPowerUps.size());
using progress::kLastCastleLevel;
constexpr int kBoughtSound = 8;

using progress::kCastlePrices;
using progress::kPowerUps;

struct Stock {
    std::string_view key;
    int first_value;
};
// Every power-up's stock in battle order, then the castle's health.
constexpr auto kStocks = [] {
    // The castle lands at index 3, which is also kCastle, so one index means the same item here,
    // in the amount texts and in the shop's selection.
    std::array<Stock, kPowerUps.size() + 1> stocks{};
    for (size_t i = 0; i < kPowerUps.size(); ++i)
        stocks[i] = {kPowerUps[i].stock_key, kPowerUps[i].first_stock};
    stocks[kPowerUps.size()] = {progress::kCastleHealth, progress::kFirstCastleHealth};
    return stocks;
}();

// The shop's fields that keep the price last shown for the first power-ups, in battle order.
constexpr std::array<int Shopmanager::*, 3> kShownPrices{
    &Shopmanager::Cp_Fire, &Shopmanager::gem_powerArrow, &Shopmanager::gem_powerHours};

constexpr platform::Vec3 kItemScale{0.9113199f, 0.6028762f, 0};
constexpr platform::Vec3 kCastleItemScale{1.012816f, 0.925239f, 0};

void set_image(platform::GameObject* o, const std::string& sprite) {
    if (o)
        if (auto* image = o->get_component<platform::Image>()) image->sprite = sprite;
}

void set_shown(const std::vector<platform::ObjectRef>& list, size_t index, bool shown) {
    // An index past the list or an empty reference is ignored, so a scene may leave these objects
    // out.
    if (index < list.size() && list[index]) list[index]->set_active(shown);
}

// The zero-length tween takes the item to nothing before the half-second one grows it to `to`, so
// their order matters. `to` is the size the item keeps afterwards, which is why the castle's item
// has a scale of its own.
void elastic_pop(const std::vector<platform::ObjectRef>& items, int index, platform::Vec3 to) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    if (platform::GameObject* item = items[static_cast<size_t>(index)].get()) {
        platform::tween_scale(*item, {0, 0, 0}, {.duration = 0, .ease = platform::Ease::InElastic});
        platform::tween_scale(*item, to, {.duration = 0.5f, .ease = platform::Ease::OutElastic});
    }
}

}  // namespace

void Shopmanager::CheackAmountPowerUps() {
    platform::ProgressStore& store = engine().store();
    for (size_t i = 0; i < kStocks.size(); ++i) {
        // Only an absent key is seeded: a stock used down to 0 stays 0. This happens even when the
        // item has no text to show its amount.
        if (!store.has_key(kStocks[i].key)) store.set(kStocks[i].key, kStocks[i].first_value);
        if (i < textAmountPowerups.size() && textAmountPowerups[i])
            textAmountPowerups[i]->text = std::to_string(store.get(kStocks[i].key));
    }
}

void Shopmanager::Check_PowerClick(int index) {
    // Remembered first, because the panel's filling and the later purchase both read the choice
    // from here. For a castle at its last level the panel then stays closed.
    indexpower = index;
    if (index == kCastle && engine().store().get(progress::kCastleLevel) >= kLastCastleLevel)
        return;
    menu::set_shown(Panel_ShowPowerByCoin, true);
    managercoinUpgradePowers();
}

// Fills the price panel for the item in indexpower; an index that is neither a power-up nor the
// castle leaves the panel as it was.
void Shopmanager::managercoinUpgradePowers() {
    platform::Text* label = txtCountCoinpower.get();
    platform::GameObject* icon = spritecoinandgem2.get();
    auto show = [&](int price, const std::string& currency, bool castle) {
        if (label) label->text = std::to_string(price);
        set_shown(powerORCastel, 0, !castle);
        set_shown(powerORCastel, 1, castle);
        set_image(icon, currency);
    };
    if (indexpower >= 0 && static_cast<size_t>(indexpower) < kPowerUps.size()) {
        const auto index = static_cast<size_t>(indexpower);
        const progress::PowerUpDef& def = kPowerUps[index];
        // Writes through a pointer to a member: index 1 puts the arrow volley's price, 5, into
        // gem_powerArrow.
        if (index < kShownPrices.size()) this->*kShownPrices[index] = def.price.amount;
        // Gem and coin are the shop's sprite names for the currency icon, not amounts.
        show(def.price.amount, def.price.currency == progress::Currency::Gems ? Gem : coin, false);
    } else if (indexpower == kCastle) {
        const int level = engine().store().get(progress::kCastleLevel);
        // Level 1 reads the first price, so level 3 shows 100 gems. Outside 1 to 4 the table has
        // no entry and the price last held is shown.
        if (level >= 1 && level < kLastCastleLevel)
            gem_powerCastel = kCastlePrices[static_cast<size_t>(level - 1)];
        show(gem_powerCastel, Gem, true);
    }
}

// Each refusal returns before anything is written, so a purchase that can't be paid leaves stocks
// and wallet untouched.
ShopResult Shopmanager::buy_power(int index) {
    platform::ProgressStore& store = engine().store();
    // A purchase and its price reach the disk together or not at all; the saves below land
    // with them.
    const auto whole = store.transaction();
    const int coins = store.get(progress::kCoin);
    const int gems = store.get(progress::kGem);
    // One more of a stock, saved before the price is taken.
    auto add_one = [&](std::string_view key) {
        store.set(key, store.get(key) + 1);
        store.save();
    };

    if (index >= 0 && index < static_cast<int>(kPowerUps.size())) {
        const progress::PowerUpDef& def = kPowerUps[static_cast<size_t>(index)];
        const bool in_gems = def.price.currency == progress::Currency::Gems;
        const int wallet = in_gems ? gems : coins;
        if (wallet < def.price.amount)
            return in_gems ? ShopResult::ShortOfGems : ShopResult::ShortOfCoins;
        add_one(def.stock_key);
        // Uses the wallet read at the start, which add_one doesn't change. A horse bought with 25
        // gems adds one to its stock and leaves 5.
        store.set(in_gems ? progress::kGem : progress::kCoin, wallet - def.price.amount);
        return ShopResult::Bought;
    }
    const int level = store.get(progress::kCastleLevel);
    // An index that belongs to no item ends here as well. The level test also guards the table
    // lookup below, which has entries for levels 1 to 4 only.
    if (index != kCastle || level < 1 || level >= kLastCastleLevel) return ShopResult::AtLast;
    const int price = kCastlePrices[static_cast<size_t>(level - 1)];
    if (gems < price) return ShopResult::ShortOfGems;
    // An upgrade raises health and level by one each: at level 2 with 60 gems the price is 50,
    // leaving level 3 and 10 gems.
    add_one(progress::kCastleHealth);
    store.set(progress::kCastleLevel, level + 1);
    store.save();
    store.set(progress::kGem, gems - price);
    return ShopResult::Bought;
}

void Shopmanager::Buy_PowerUps() {
    // The purchase and the first stocks seeded below reach the disk in one commit.
    const auto whole = engine().store().transaction();
    if (!refused(buy_power(indexpower))) {
        elastic_pop(Powers, indexpower, indexpower == kCastle ? kCastleItemScale : kItemScale);
        play_purchase();
        SoundClick(kBoughtSound);
    }
    // Read after the purchase, so the step from level 4 to 5 changes the button's picture at once.
    if (indexpower == kCastle && engine().store().get(progress::kCastleLevel) == kLastCastleLevel)
        set_image(btn_castelup.get(), up_sprite);

    // From here on the steps run after a refusal too: the amounts are shown again and the panel
    // closes either way.
    CheackAmountPowerUps();
    Close_Powerpanel();
    UpdatecoinsUi();
}

void Shopmanager::Close_Powerpanel() {
    menu::set_shown(Panel_ShowPowerByCoin, false);
}

}  // namespace shop
