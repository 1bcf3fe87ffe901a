// The sound settings in battle: music mutes every source, the voice switch the manager's voice.
#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"

namespace battle {

namespace {

// Applies the two sound settings to the scene's audio sources, or stops them all. Both methods
// gather the list afresh before walking it, so sources created since the last call are included,
// and each reference is tested before use.
std::vector<platform::Ref<platform::AudioSource>> shown_sources(platform::Scene& scene) {
    std::vector<platform::Ref<platform::AudioSource>> out;
    for (platform::AudioSource* a : scene.find_objects_of_type<platform::AudioSource>())
        out.emplace_back(a);
    return out;
}

}  // namespace

void GameManager::ChaeckSounds() {
    const bool music_off = engine().store().get(progress::kMusic) == 0;
    allAudioSources = shown_sources(scene());
    for (auto& a : allAudioSources)
        if (a) a->set_mute(music_off);
    // This has to follow the loop: if the manager's own source is in the list, it has just been
    // given the music setting, and the voice setting must win.
    if (platform::AudioSource* voice = source.get())
        voice->set_mute(engine().store().get(progress::kVoices) == 0);
}

void GameManager::StopAllAudio() {
    allAudioSources = shown_sources(scene());
    for (auto& a : allAudioSources)
        if (a) a->stop();
}

}  // namespace battle
