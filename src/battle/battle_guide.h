// The guided first battle: once the tutorial's pages are read, arrows and a short line point at
// what to do next, one thing at a time: a soldier card and a tile until a soldier is placed, the
// first iron pickup until one is taken, a power-up until one is used. Each step ends once done;
// when all three are done the guide is finished for good ("guideDone"). It waits while the
// pages, the pause panel, a message or an end panel show, and never takes a press itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"

namespace battle {

class GameManager;

class battle_guide : public platform::BehaviourOf<battle_guide> {
  public:
    std::vector<int32_t> levels;                  // the levels that are guided
    platform::ObjectRef arrow, tile_arrow, note;  // note: a plate with its text on a child
    platform::ObjectRef card, tile, power_up;     // what the steps point at

    enum class Step { Place, Pickup, PowerUp, Done };

    void start() override;
    void update() override;

    Step step() const { return step_; }

  private:
    void show(platform::GameObject* over_ui, platform::GameObject* over_world,
              const char* text_key);
    void hide();
    void point(const platform::ObjectRef& pointer, bool shown, float canvas_x, float canvas_y);
    bool placed_any() const;
    platform::GameObject* pickup_to_take();
    int32_t power_ups_left() const;
    void advance();

    platform::Ref<GameManager> manager_;
    Step step_ = Step::Done;
    platform::ObjectRef pickup_;
    int32_t power_ups_at_start_ = 0;
};

}  // namespace battle
