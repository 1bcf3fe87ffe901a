// The friendly melee soldiers (swordsman, spearman, shield man, heavy man, Darvenor): one
// behaviour, told apart only by their templates. A soldier holds its tile, strikes the first
// enemy of its lane within reach, and arms its sword points with its first blow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"

namespace units {

class swordman : public platform::BehaviourOf<swordman> {
  public:
    int32_t health = 0;    // written by placement
    float count_fire = 0;  // cool-down; a blow happens at 0 or below
    platform::Ref<platform::SkeletonAnimation> anim;
    float dis_detectEnemy = 0;  // reach of the detection ray, world units
    uint32_t layerEnemy = 0;
    platform::RaycastHit hit;
    int32_t anim_attack = 1;
    int32_t Rate_attack = 1;  // seconds between blows
    bool GotoIdlestate = false;
    std::vector<platform::ObjectRef> Splash_blood;  // 0 hit splash, 1 death splash
    std::vector<std::string> clips;                 // cries at the fall
    int32_t power_damage = 0;                       // written by placement

    void start() override;
    void update() override;

    void tak_damage(int32_t damage);
    void GoToIdle();

  private:
    void attack(platform::GameObject& ob);
};

// A sword point: a part with a circle-shaped trigger that hurts each enemy of the owner's lane
// that walks into it, once per contact.
class point_sword : public platform::BehaviourOf<point_sword> {
  public:
    int32_t power_damage = 0;
    platform::Ref<platform::MeshRenderer> rendering;  // the owner's renderer: its lane

    void on_trigger_enter(platform::Collider& col) override;
};

}  // namespace units
