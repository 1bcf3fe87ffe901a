// What the units of a level scene ask of the battle that holds them: its iron, whether the
// tutorial holds the fight back, the count of enemies left and the sound settings. The battle
// manager provides it, so the units never see the manager.
#pragma once

#include <cstdint>

namespace platform {
class GameObject;
}

namespace units {

// The battle's iron: one value for the whole battle, class-wide as the data model has it (two
// battles never share a process). The battle manager has it as `GameManager::irons`.
struct IronAccount {
    static inline int32_t irons = 0;
};

class BattleLink : public IronAccount {
  public:
    virtual ~BattleLink() = default;
    // While the tutorial pages are up, the waves and the deliveries wait.
    virtual bool tutorial_holds_fight() const = 0;
    // The enemies left changed: the battle shows the new count.
    virtual void enemies_left_changed() = 0;
    // Units that play sounds follow the battle's sound settings.
    virtual void apply_sound_settings() = 0;
    // One of the player's soldiers fell (called once per soldier).
    virtual void soldier_fell() {}
};

// An iron pickup a fallen enemy leaves; it pays `count` when it is collected.
class IronPickup {
  public:
    virtual ~IronPickup() = default;
    virtual void set_iron(int32_t count) = 0;
};

// The scene's battle, or null in a scene without one.
BattleLink* battle_link(const platform::GameObject& any);

}  // namespace units
