// The shop's currency packs 0 to 5, shown only where the player has earned them (a chest of the
// map's stars, a chapter's end): a pack not yet earned says how to earn it and takes no tap; an
// earned one grants its coins and gems once, through Shopmanager::buyCoinAndGem, and then says
// it was taken. The special offers (6 to 9) are not here: the backend's switches show them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"

namespace shop {

enum class PackState { Locked, Earned, Taken };

class earned_packs : public platform::BehaviourOf<earned_packs> {
  public:
    // Packs 0 to 5, each a button with a child "earn_hint" holding a text.
    std::vector<platform::ObjectRef> packs;

    void on_enable() override;
    // Bound to pack `num`'s button: grants it when it is earned and not yet taken.
    void take(int32_t num);

    PackState state(int32_t num) const;

  private:
    void refresh();
};

}  // namespace shop
