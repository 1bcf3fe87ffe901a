// The war chest: iron bought with coins during a battle, a few times at rising prices, for a
// player whose iron runs short. Offered by the level's data; the coins leave the wallet at once
// and for good, whatever the battle's end.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/ui.h"

namespace battle {

class GameManager;

enum class WarChestBuy { Bought, ShortOfCoins, UsedUp, NotNow };

class war_chest : public platform::BehaviourOf<war_chest> {
  public:
    int32_t iron = 0;             // iron each use gives
    std::vector<int32_t> prices;  // coins of each use in turn; their count is the battle's limit
    platform::Ref<platform::Button> button;
    platform::Ref<platform::Text> iron_label;    // what one use gives
    platform::Ref<platform::Text> price_label;   // the next use's price, or that none is left
    platform::Ref<platform::Text> uses_label;    // uses left of the battle's limit
    platform::Ref<platform::Text> wallet_label;  // the coins held

    void awake() override;
    void start() override;
    void update() override;

    // The button's operation: one use at the next price, when the wallet and the battle allow.
    void buy();
    // The same, with what came of it.
    WarChestBuy try_buy();

    int32_t uses() const { return uses_; }
    // The next use's price; none once the battle's uses are spent.
    std::optional<int32_t> next_price() const;

  private:
    bool battle_running() const;
    int32_t coins() const;
    // The button takes taps only while the next use can be paid and the battle runs; its labels
    // follow the wallet.
    void show();

    platform::Ref<GameManager> manager_;
    int32_t uses_ = 0;
    int32_t shown_coins_ = -1;
    bool shown_open_ = false;
};

}  // namespace battle
