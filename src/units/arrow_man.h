// The friendly archer: holds its tile and shoots arrows along its lane at enemies within reach.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object_ref.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"

namespace units {

class arrow_man : public platform::BehaviourOf<arrow_man> {
  public:
    int32_t health = 0;         // written by placement
    platform::ObjectRef arrow;  // the friendly arrow template (tag "arrow")
    float count_fire = 0;
    platform::Ref<platform::SkeletonAnimation> anim;
    platform::Vec3 offset_arrow{};
    float dis_detectEnemy = 0;
    uint32_t layerEnemy = 0;
    platform::RaycastHit hit;
    bool GotoIdlestate = false;
    float rateShot = 1;              // seconds between shots
    std::vector<std::string> clips;  // bow sounds; each archer keeps one
    platform::Ref<platform::AudioSource> source;
    std::vector<platform::ObjectRef> Splash_blood;
    int32_t rad = 0;

    // How far a friendly arrow flies per second, away from the castle.
    static constexpr float kArrowSpeed = 18;

    void start() override;
    void update() override;

    void shot();
    void tak_damage(int32_t damage);
    void GoToIdle();

  private:
    void attack();
    platform::Routine DelayShot();
};

}  // namespace units
