// The ten currency packs; the four special ones also leave a record with the backend.
#include <array>
#include <limits>
#include <string>

#include "menu/scene_refs.h"
#include "online/backend_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"
#include "shop/shop_manager.h"

namespace shop {

namespace {

constexpr int kGrantSound = 6;
constexpr int kOneTimePack = 9;
// The sales channel every special pack's record names.
constexpr const char* kSalesChannel = "orvane";

struct Pack {
    int coins;
    int gems;
    const char* record;  // backend user-data key, or null
};
constexpr std::array<Pack, 10> kPacks{{
    {1000, 0, nullptr},
    {3000, 0, nullptr},
    {7000, 0, nullptr},
    {0, 500, nullptr},
    {0, 2000, nullptr},
    {0, 5000, nullptr},
    {7500, 640, "PackOff"},
    {1850, 1450, "pack_Limited1"},
    {7955, 5980, "pack_Limited2"},
    {400, 50, "for u"},
}};

// Totals stop at the largest stored value instead of wrapping round to a negative one.
int add_capped(int total, int amount) {
    const long long sum = static_cast<long long>(total) + amount;
    return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                 : static_cast<int>(sum);
}

}  // namespace

void Shopmanager::buyCoinAndGem(int num) {
    platform::ProgressStore& store = engine().store();
    // The pack's coins, gems and marker reach the disk together or not at all.
    const auto whole = store.transaction();
    int coins = store.get(progress::kCoin);
    int gems = store.get(progress::kGem);
    const bool known = num >= 0 && num < static_cast<int>(kPacks.size());
    const Pack pack = known ? kPacks[static_cast<size_t>(num)] : Pack{0, 0, nullptr};
    coins = add_capped(coins, pack.coins);
    gems = add_capped(gems, pack.gems);

    if (pack.record && backendManager) backendManager->SendDataPlayer(pack.record, kSalesChannel);
    if (num == kOneTimePack) {
        store.set(progress::kOneTimePackMarker, 1);
        menu::set_shown(packforu, false);
    }

    store.set(progress::kCoin, coins);
    store.set(progress::kGem, gems);
    store.save();
    SoundClick(kGrantSound);
    UpdatecoinsUi();
}

}  // namespace shop
