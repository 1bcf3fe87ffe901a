// The blacksmith: once the fight may begin it delivers the stored iron amount every `RateSpeed`
// seconds, and it is the battle's voice (the alarm when the waves begin, power-up lines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/routine.h"

namespace units {

class blacksmith : public platform::BehaviourOf<blacksmith> {
  public:
    float RateSpeed = 10;          // seconds between deliveries
    platform::ObjectRef instance;  // the delivery label "Text_IronCreate"
    platform::ObjectRef house;     // the forge's house, set beside the smith
    // Where the smith's sounds play: the alarm, its voice line, the power-up lines.
    platform::Ref<platform::AudioSource> alarm_sound, alarm_voice, powerup_voice;
    std::vector<std::string> clip;             // alarm sounds, at least 2
    std::vector<std::string> clipattackenemy;  // alarm voice lines, at least 3
    std::vector<std::string> FireSelected;     // lines for the fire and the arrow volley
    std::vector<std::string> hourseSelected;   // lines for the horse

    void start() override;

    void startblacksmiith();
    void SoundAttackEnemy();
    void powerupselectsound(int32_t num);

  private:
    platform::Routine Iron_Increace();
    platform::Routine soundAttackEnemy();
    void Manager_Irons();
    // Plays one of the first `choices` entries of `clips` on `voice`.
    void play_on(const platform::Ref<platform::AudioSource>& voice,
                 const std::vector<std::string>& clips, int choices);
};

}  // namespace units
