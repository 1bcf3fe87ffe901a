// What the menu scene asks of its shop: the sound bank's clicks, fresh power-up stock labels and
// the soldier cards. The shop's manager provides it, so the menu never sees the shop.
#pragma once

#include "platform/behaviour.h"

namespace menu {

class ShopLink : public platform::Behaviour {
  public:
    // Plays interface sound `num` of the shop's bank.
    virtual void SoundClick(int num) = 0;
    // Reads the power-up stocks from the store into their labels again.
    virtual void CheackAmountPowerUps() = 0;
    // Fills the card of soldier page `page` (0 the blacksmith, then the roster order).
    virtual void show_soldier_card(int page) = 0;
};

}  // namespace menu
