// An enemy soldier: walks its lane towards the castle, fights the first friendly soldier of its
// lane, is hurt by friendly blades, arrows and power-ups, and drops an iron pickup when it falls.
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

class charecter_enemy : public platform::BehaviourOf<charecter_enemy> {
  public:
    float speed = 0;             // world units per second; 0 while fighting and after the fall
    int32_t Healths = 0;         // fallen at 0 or below
    int32_t Iron_After_Die = 0;  // paid by the dropped pickup
    std::vector<platform::ObjectRef> Splash_blood;  // 0 hit splash, 1 death splash
    uint32_t layerfrinds = 0;                       // layers an archer enemy's ray sees
    int32_t Rate_Attack = 3;                        // seconds between swings or shots
    std::vector<std::string> clips;                 // 44 cries: 0-12 arrow falls, 13-43 the others
    platform::ObjectRef Iron_Prefab;                // the iron pickup template
    int32_t IndexTypeKill = 0;
    int32_t power_damage = 0;
    bool isArrowman = false;
    platform::ObjectRef PrefabArrow;  // the enemy arrow template
    platform::Vec3 offset_arrow{};
    // Arrows an archer enemy carries; once they are shot it draws a blade and walks on as a
    // melee enemy, so that soldiers who hold their tiles meet it. 0: an endless quiver.
    int32_t quiver = 0;
    platform::Ref<platform::SkeletonAnimation> anim;
    bool iswalk = false;
    float startspeed = 0;
    bool IsAttack = false;
    platform::ObjectRef targetObject;
    float count_fire = 3;
    platform::Ref<platform::AudioSource> source;
    platform::RaycastHit hit;
    float animationTime = 0;

    void awake() override;
    void start() override;
    void update() override;
    void on_trigger_enter(platform::Collider& col) override;

    void tak_damage(int32_t damage);
    // Restores health up to what it came with; true when it gained any.
    bool heal(int32_t amount);
    // The health it came with.
    int32_t max_health() const { return max_health_; }
    // Leaves whatever it fights and walks on.
    void walk_on();
    // Stops and fights `soldier`, as when it walks into one.
    void fight(platform::GameObject& soldier) { engage(soldier); }
    // Fallen or arrived at the castle: already taken off the count of enemies still to fall.
    bool counted() const { return fallen_ || arrived_; }
    // A contact zone took this enemy (it is removed at the end of the frame); it can no longer
    // fall.
    void mark_arrived() { arrived_ = true; }
    void shot();

    // How far an enemy arrow flies per second, towards the castle.
    static constexpr float kArrowSpeed = -18;

  private:
    void attack();
    void attackarrowman();
    void GoToWalk();
    void AmountDamagSlide(int32_t damage);
    platform::Routine DamageDelayFrinds();
    platform::Routine DelayShot();
    void fall();
    // The last arrow has left: fight on as a melee enemy.
    void draw_blade();
    void engage(platform::GameObject& soldier);
    void play(const char* animation, bool loop);
    const std::string& lane() const;

    // A blow already under way can still reach a fallen enemy; it must not fall (and count) twice.
    bool fallen_ = false;
    bool arrived_ = false;
    int32_t shots_ = 0;
    int32_t max_health_ = 0;
};

}  // namespace units
