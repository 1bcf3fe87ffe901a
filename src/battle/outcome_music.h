// The music of an end panel: once the panel's own call (the victory fanfare, the defeat horn)
// has finished, a short piece plays on for as long as the panel stays, so the end of a battle is
// never left in silence after the battle's own sounds have been stopped.
#pragma once

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/routine.h"

namespace battle {

class outcome_music : public platform::BehaviourOf<outcome_music> {
  public:
    platform::ObjectRef music;  // an object with the audio source of the piece

    void on_enable() override;

  private:
    platform::Routine after_the_call();
};

}  // namespace battle
