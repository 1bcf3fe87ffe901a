// The battle manager's start-up and frame tick.
#include "battle/game_manager.h"

#include <string>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "progress/campaign.h"
#include "progress/keys.h"
#include "units/level_manager.h"

namespace battle {

using platform::GameObject;
using platform::Ref;
using platform::Text;

// The build index stands in for the level number; build_level_scene picks the level file by the
// same index.
int32_t GameManager::level_number() const {
    return scene().build_index();
}

void GameManager::set_text(const Ref<Text>& label, int32_t value) const {
    if (Text* t = label.get()) t->text = std::to_string(value);
}

void GameManager::awake() {
    platform::Scene& s = scene();
    auto& store = engine().store();
    engine().clock().set_target_frame_rate(60);

    // Both routines wait before their first pass, one for a frame and the other for a second, so
    // neither reads irons ahead of the assignment below.
    start_routine(manager_bar());
    start_routine(Iron_Increace());
    irons = getIrons_user;

    set_text(level_label, level_number());

    LevelManager = s.find_object_of_type<units::LevelManager>();
    source = object().get_component<platform::AudioSource>();

    ShowtxtIronCharacters();
    GetAmountPowerUPs_shop();
    for (Powerups& p : powerup) {
        if (p.bar)
            if (Text* t = p.bar->object().get_component_in_children<Text>(true))
                t->text = std::to_string(p.Amount);
        if (p.Selectitem) p.Selectitem->set_active(false);
    }

    // A null button is skipped. The listener holds a Ref and resolves it at the press, so a click
    // that comes when the manager is gone does nothing.
    auto wire = [this](const Ref<platform::Button>& button, void (GameManager::*op)()) {
        if (platform::Button* b = button.get()) {
            Ref<GameManager> self(this);
            b->on_click.add_listener([self, op]() {
                if (GameManager* gm = self.get()) (gm->*op)();
            });
        }
    };
    wire(Btn_Stop, &GameManager::Show_PanelStop);
    wire(Btn_Continuation, &GameManager::Close_PanelStop);
    wire(Btn_again, &GameManager::ResetGame);
    wire(Btn_Menu2, &GameManager::MenuGame);
    wire(Btn_menu3, &GameManager::MenuGame);
    wire(Btn_menu, &GameManager::MenuGame);
    wire(Btn_Again, &GameManager::ResetGame);
    wire(Btn_NextLevel, &GameManager::nextlevel);
    wire(Btn_nextTutrials, &GameManager::showtutrialmathed);

    // A tutorial read before can be passed at once.
    if (GameObject* frame = Bordertutorial.get())
        if (GameObject* skip = frame->find_path("Btn_skipTutrials")) {
            // A stored value other than 0 means read. On a first reading the skip button is hidden
            // and left without a listener.
            const bool read = store.get(progress::tutorial_read_key(level_number())) != 0;
            skip->set_active(read && Showtutorial);
            if (read) wire(skip->get_component<platform::Button>(), &GameManager::skiptutrial);
        }

    if (units::LevelManager* lm = LevelManager.get()) set_text(txtCountEnemy, lm->SumSoldiers);

    showtutrialmathed();

    // A stored castle health wins over the scene's own value: with 5 in the scene and 3 in the
    // store, the battle starts at 3. Without the key, the scene's value is what gets stored.
    if (store.has_key(progress::kCastleHealth)) {
        Health_Castle = store.get(progress::kCastleHealth);
        set_text(txt_Castel, Health_Castle);
    } else {
        store.set(progress::kCastleHealth, Health_Castle);
    }
    store.set(progress::kLevel, level_number());
    // The scale is reset before show_speed, because the speed button's picture follows it.
    engine().clock().set_time_scale(1);
    show_speed();
    ChaeckSounds();
}

void GameManager::update() {
    hold_for_notices();
    // The back key opens the pause panel and closes it again; a decided battle keeps its panel,
    // and a message for the player is answered with its own button first.
    if (engine().input().back_pressed() && outcome_ == Outcome::None && !notice_hold_) {
        if (pause_open_)
            Close_PanelStop();
        else
            Show_PanelStop();
    }
    // The back key above is still answered during a tutorial or a stopped game; what this return
    // skips is placement and power-ups.
    if (Showtutorial || IsStopedGame) return;
    Place_Soldier();
    drag_soldier();
    for (size_t num = 0; num < powerup.size(); ++num) place_power_up(static_cast<int32_t>(num));
}

void GameManager::play_random(const std::vector<std::string>& clips) {
    // The pick below is index 0 or 1, so a list with fewer than two clips plays nothing instead of
    // reading past its end.
    if (clips.size() < 2) return;
    int pick = engine().random().range_inclusive(0, 1);
    if (platform::AudioSource* a = source.get()) {
        a->clip = clips[static_cast<size_t>(pick)];
        a->play();
    }
}

}  // namespace battle
