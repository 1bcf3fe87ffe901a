// The exchange card of the power-up panel: gems for coins, a use for the coins of the late
// campaign once the coin upgrades are bought.
#include "platform/engine.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"
#include "progress/rules.h"
#include "shop/shop_manager.h"

namespace shop {

ShopResult Shopmanager::exchange_coins() {
    platform::ProgressStore& store = engine().store();
    const int32_t coins = store.get(progress::kCoin);
    if (coins < progress::kGemExchange.coins) return ShopResult::ShortOfCoins;
    // Both totals reach the disk together.
    const auto whole = store.transaction();
    store.set(progress::kCoin, coins - progress::kGemExchange.coins);
    store.set(progress::kGem, store.get(progress::kGem) + progress::kGemExchange.gems);
    store.save();
    return ShopResult::Bought;
}

void Shopmanager::Exchange_Coins() {
    if (!refused(exchange_coins())) play_purchase();
    UpdatecoinsUi();
}

}  // namespace shop
