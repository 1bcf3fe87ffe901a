// The end panels' music, started once the panel's own call has finished.
#include "battle/outcome_music.h"

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"

namespace battle {

void outcome_music::on_enable() {
    start_routine(after_the_call());
}

platform::Routine outcome_music::after_the_call() {
    // The manager shows the panel first and plays its call right after, in the same frame.
    co_await platform::next_frame();
    // Frames, not seconds: a notice may hold game time at 0 while the call plays on.
    const auto* call = object().get_component<platform::AudioSource>();
    while (call && call->is_playing()) co_await platform::next_frame();
    platform::GameObject* holder = music.get();
    auto* piece = holder ? holder->get_component<platform::AudioSource>() : nullptr;
    if (!piece) co_return;
    // The music switch governs music wherever it plays; this source was hidden at every
    // application of the switch during the battle.
    piece->set_mute(engine().store().get(progress::kMusic) == 0);
    piece->play();
}

}  // namespace battle
