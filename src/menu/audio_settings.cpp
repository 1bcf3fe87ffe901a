// The music and voice switches of the settings panel, and their effect on the menu's sources.
#include "menu/menu_manager.h"
#include "menu/scene_refs.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"

namespace menu {

// The source on the manager's own object; it may be null, so callers check.
platform::AudioSource* menu_manager::music() const {
    return object().get_component<platform::AudioSource>();
}

// music_Sprite holds the off picture at 0 and the on picture at 1. With a shorter list the toggle
// keeps the picture it has.
void menu_manager::set_toggle_image(const platform::Ref<platform::Image>& toggle, bool on) {
    platform::Image* image = toggle.get();
    const size_t look = on ? 1 : 0;
    if (image && look < music_Sprite.size()) image->sprite = music_Sprite[look];
}

void menu_manager::ChaeckSoundsmenu() {
    if (platform::AudioSource* m = music())
        m->set_mute(engine().store().get(progress::kMusic) == 0);
}

// Reads both switches afresh from the store, where 1 means on. IsOnDialog and IsOnMusic hold the
// opposite, true while the switch is off, and the two button handlers depend on that.
void menu_manager::Open_PanelSetting() {
    set_shown(Panel_setting, true);
    sound(7);
    const int d = engine().store().get(progress::kVoices);
    set_toggle_image(ToggleSound, d == 1);
    IsOnDialog = d != 1;
    const int m = engine().store().get(progress::kMusic);
    IsOnMusic = m != 1;
    set_toggle_image(ToogleMusic, m == 1);
}

// `was` true means the music was off, so this press turns it on. Flag, picture, source and stored
// value change together; without a source the choice is still stored.
void menu_manager::Btn_Music() {
    const bool was = IsOnMusic;
    IsOnMusic = !was;
    platform::AudioSource* m = music();
    if (was) {
        set_toggle_image(ToogleMusic, true);
        if (m) {
            m->play();
            m->set_mute(false);
        }
        engine().store().set(progress::kMusic, 1);
    } else {
        set_toggle_image(ToogleMusic, false);
        if (m) {
            m->stop();
            m->set_mute(true);
        }
        engine().store().set(progress::kMusic, 0);
    }
}

// As in Btn_Music, `was` true means the voices were off and this press turns them on.
void menu_manager::Btn_Sound() {
    const bool was = IsOnDialog;
    IsOnDialog = !was;
    if (was) {
        set_toggle_image(ToggleSound, true);
        engine().store().set(progress::kVoices, 1);
        return;
    }
    set_toggle_image(ToggleSound, false);
    engine().store().set(progress::kVoices, 0);
    ChaeckSounds();
}

// The list is rebuilt on each call from the objects active at that moment; sources on inactive
// objects are not reached and keep their mute state.
void menu_manager::ChaeckSounds() {
    const bool muted = engine().store().get(progress::kMusic) == 0;
    allAudioSources.clear();
    for (platform::GameObject* o : scene().objects())
        if (o->active_in_hierarchy())
            for (platform::AudioSource* s : o->get_components<platform::AudioSource>())
                allAudioSources.emplace_back(s);
    for (const auto& s : allAudioSources)
        if (s) s->set_mute(muted);
}

}  // namespace menu
