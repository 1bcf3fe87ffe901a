// Kill trials for the progress store: `work` repeats the game's multi-key operations (a fire
// purchase with its save between stock and price, a soldier upgrade, a currency pack, a victory
// payout with its next level) until it is killed; `check` opens the store the way the game does
// and tells whether every operation is on disk whole or not at all.
//
//     store_kill_trials work DIR [--without-transactions]
//     store_kill_trials check DIR
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"

namespace {

constexpr std::int32_t kFirstCoins = 1'000'000;
constexpr std::int32_t kFirePrice = 100;
constexpr std::int32_t kUpgradePrice = 50;
constexpr std::int32_t kPackCoins = 300;
constexpr std::int32_t kPackGems = 20;
constexpr std::int32_t kPayoutCoins = 30;
constexpr std::int32_t kPayoutGems = 2;
const progress::SoldierKeys& kSwordman = progress::kSoldiers[1];

void seed(platform::ProgressStore& store) {
    if (store.has_key(progress::kCoin)) return;
    const auto whole = store.transaction();
    store.set(progress::kCoin, kFirstCoins);
    store.set(progress::kGem, 0);
    store.set(progress::kFireStock, progress::kFirstFireStock);
    store.set(kSwordman.health, 1);
    store.set(kSwordman.attack, 1);
    store.set(kSwordman.level, 1);
    store.set(progress::kLevel, 1);
}

void add(platform::ProgressStore& store, std::string_view key, std::int32_t amount) {
    store.set(key, store.get(key) + amount);
}

void fire_purchase(platform::ProgressStore& store) {
    add(store, progress::kFireStock, 1);
    store.save();
    add(store, progress::kCoin, -kFirePrice);
}
void upgrade(platform::ProgressStore& store) {
    add(store, kSwordman.attack, 1);
    add(store, kSwordman.health, 1);
    add(store, kSwordman.level, 1);
    add(store, progress::kCoin, -kUpgradePrice);
}
void pack(platform::ProgressStore& store) {
    add(store, progress::kCoin, kPackCoins);
    add(store, progress::kGem, kPackGems);
    store.save();
}
void payout(platform::ProgressStore& store) {
    add(store, progress::kCoin, kPayoutCoins);
    add(store, progress::kGem, kPayoutGems);
    store.save();
    add(store, progress::kLevel, 1);
}

int work(const std::string& dir, bool whole) {
    platform::Log log;
    log.set_stderr(false);
    platform::ProgressStore store = platform::ProgressStore::open(dir + "/progress.db", log);
    seed(store);
    void (*const operations[])(platform::ProgressStore&) = {fire_purchase, upgrade, pack, payout};
    for (unsigned n = 0;; ++n) {
        if (whole) {
            const auto operation = store.transaction();
            operations[n % 4](store);
        } else {
            operations[n % 4](store);
        }
        if (!store.healthy()) {
            std::fprintf(stderr, "store_kill_trials: %s\n", store.last_error().c_str());
            return 1;
        }
    }
}

// Every operation moves the keys by fixed steps, so the counts of each can be read back from
// the stock, the level keys and the gems; the coins must then match them exactly.
int check(const std::string& dir) {
    platform::Log log;
    log.set_stderr(false);
    const platform::ProgressStore store = platform::ProgressStore::open(dir + "/progress.db", log);
    if (store.recovery_notice()) {
        std::printf("MIXED the store was not usable: %s\n", store.last_error().c_str());
        return 1;
    }
    if (!store.has_key(progress::kCoin)) {
        std::printf("ok empty\n");
        return 0;
    }
    const long long fires = store.get(progress::kFireStock) - progress::kFirstFireStock;
    const long long upgrades = store.get(kSwordman.level) - 1;
    const long long payouts = store.get(progress::kLevel) - 1;
    const long long pack_gems = store.get(progress::kGem) - kPayoutGems * payouts;
    const long long packs = pack_gems / kPackGems;
    const long long coins = kFirstCoins - kFirePrice * fires - kUpgradePrice * upgrades +
                            kPackCoins * packs + kPayoutCoins * payouts;
    const bool whole = store.get(kSwordman.attack) - 1 == upgrades &&
                       store.get(kSwordman.health) - 1 == upgrades && pack_gems >= 0 &&
                       pack_gems % kPackGems == 0 && coins == store.get(progress::kCoin);
    std::printf(
        "%s fires=%lld upgrades=%lld packs=%lld payouts=%lld coin=%d gem=%d "
        "attack=%d health=%d\n",
        whole ? "ok" : "MIXED", fires, upgrades, packs, payouts, store.get(progress::kCoin),
        store.get(progress::kGem), store.get(kSwordman.attack), store.get(kSwordman.health));
    return whole ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc >= 3 && mode == "work")
        return work(argv[2], !(argc > 3 && std::string_view(argv[3]) == "--without-transactions"));
    if (argc == 3 && mode == "check") return check(argv[2]);
    std::fprintf(stderr,
                 "usage: store_kill_trials work DIR [--without-transactions]\n"
                 "       store_kill_trials check DIR\n");
    return 2;
}
