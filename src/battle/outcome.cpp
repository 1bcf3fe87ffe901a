// Castle damage, victory and defeat with their payouts, and the panel buttons that leave the level.
#include <algorithm>
#include <string>

#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/tweens.h"
#include "progress/build_list.h"
#include "progress/keys.h"
#include "progress/rules.h"
#include "units/blacksmith.h"
#include "units/level_manager.h"

namespace battle {

using platform::GameObject;

namespace {

constexpr float kCountingScale = 1.2f;

// A count-up label grows while it counts and settles back when it is done.
void counting(const platform::Ref<platform::Text>& label, bool on) {
    platform::GameObject* o = label ? &label->object() : nullptr;
    if (!o) return;
    const float to = on ? kCountingScale : 1;
    platform::tween_scale(*o, {to, to, 1}, {.duration = 0.2f, .ease = platform::Ease::OutBack});
}

void play_panel_sound(const platform::ObjectRef& panel) {
    if (GameObject* p = panel.get())
        if (auto* a = p->get_component<platform::AudioSource>()) a->play();
}

void hide_tagged(platform::Scene& scene, const char* tag) {
    for (GameObject* o : scene.find_all_with_tag(tag)) o->set_active(false);
}

}  // namespace

std::pair<int32_t, int32_t> GameManager::victory_payout(int32_t level) {
    const progress::Payout p = progress::victory_payout(level);
    return {p.coins, p.gems};
}

bool GameManager::TackDamageCastle() {
    // One battle has one outcome: an arrival after it changes nothing and pays nothing.
    if (outcome_ != Outcome::None) return false;
    if (Health_Castle > 0) {
        --Health_Castle;
        set_text(txt_Castel, Health_Castle);
        if (GameObject* badge = UICastel.get()) platform::pop(*badge, {2.788302f, 0.9151068f, 0});
    }
    if (Health_Castle != 0) return true;
    outcome_ = Outcome::Lost;
    close_pause_for_outcome();
    StopAllAudio();
    raise(PanelGameOver);
    if (PanelGameOver) PanelGameOver->set_active(true);
    const progress::Payout defeat = pays_out ? progress::kDefeatPayout : progress::Payout{0, 0};
    start_routine(LoseCoinandGem(defeat.coins, defeat.gems));
    play_panel_sound(PanelGameOver);
    IsStopedGame = true;
    engine().clock().set_time_scale(1);
    show_speed();
    end_battle();
    hide_tagged(scene(), "frinds");
    hide_tagged(scene(), "frinds_arrow");
    return true;
}

// Both outcomes switch the blacksmith off through here; a scene without one is left as it is.
void GameManager::end_battle() {
    if (auto* smith = scene().find_object_of_type<units::blacksmith>())
        smith->object().set_active(false);
}

void GameManager::Show_txtCountEnemy() {
    units::LevelManager* lm = LevelManager.get();
    if (!lm) lm = scene().find_object_of_type<units::LevelManager>();
    if (!lm) return;
    set_text(txtCountEnemy, lm->SumSoldiers);
    // The castle must still stand, so clearing the last enemy after it has fallen doesn't count as
    // a win. Repeated calls at zero are harmless because show_Victory checks the outcome first.
    if (Health_Castle > 0 && lm->SumSoldiers <= 0) show_Victory();
}

void GameManager::show_Victory() {
    // One battle has one outcome and pays it once.
    if (outcome_ != Outcome::None) return;
    outcome_ = Outcome::Won;
    close_pause_for_outcome();
    StopAllAudio();
    raise(PanelVictory);
    if (PanelVictory) PanelVictory->set_active(true);
    IsStopedGame = true;
    play_panel_sound(PanelVictory);
    end_battle();
    engine().clock().set_time_scale(1);
    show_speed();
    auto& store = engine().store();
    // The payout (stored as its count-up starts) and the next level reach the disk together.
    const auto whole = store.transaction();
    CheackLevelGame();
    if (store.get(progress::kLevel) != progress::kLastLevelNumber)
        store.set(progress::kLevel, level_number() + 1);
}

void GameManager::CheackLevelGame() {
    if (!pays_out) return;
    auto [coins, gems] = victory_payout(level_number());
    if (coins > 0 || gems > 0) start_routine(victoryCoinandGem(coins, gems));
}

platform::Routine GameManager::victoryCoinandGem(int32_t C, int32_t G) {
    return count_up(C, G, txt_coins_won, txt_gems_won, Btn_NextLevel, Btn_menu3);
}

platform::Routine GameManager::LoseCoinandGem(int32_t C, int32_t G) {
    return count_up(C, G, txt_coins_lost, txt_gems_lost, Btn_Again, Btn_Menu2);
}

platform::Routine GameManager::count_up(int32_t C, int32_t G,
                                        platform::Ref<platform::Text> coin_label,
                                        platform::Ref<platform::Text> gem_label,
                                        platform::Ref<platform::Button> first,
                                        platform::Ref<platform::Button> second) {
    auto set_interactable = [&](bool on) {
        if (first) first->interactable = on;
        if (second) second->interactable = on;
    };
    auto show = [this](const platform::Ref<platform::Text>& label, int32_t value) {
        set_text(label, value);
    };
    set_interactable(false);
    auto& store = engine().store();
    int32_t coin = store.get(progress::kCoin);
    int32_t gem = store.get(progress::kGem);
    // The whole payout is stored now, so leaving the panel early loses nothing.
    {
        const auto whole = store.transaction();
        store.set(progress::kCoin, coin + C);
        store.set(progress::kGem, gem + G);
        store.save();
    }
    show(coin_label, coin);
    show(gem_label, gem);
    // The label counting stands out while the buttons wait, so the panel never looks frozen.
    counting(coin_label, C > 0);
    for (int32_t i = 0; i < C; ++i) {
        co_await platform::wait_seconds(0.1);
        show(coin_label, ++coin);
    }
    counting(coin_label, false);
    counting(gem_label, G > 0);
    for (int32_t i = 0; i < G; ++i) {
        co_await platform::wait_seconds(0.1);
        show(gem_label, ++gem);
    }
    counting(gem_label, false);
    set_interactable(true);
}

void GameManager::nextlevel() {
    // After the last level of the build there is no next scene: the last level is played again.
    // A battle past the levels (the daily challenge) has no next level: it goes to the menu.
    const int last = progress::last_level_scene(engine());
    engine().load_scene(level_number() > last ? 0 : std::min(level_number() + 1, last));
    engine().clock().set_time_scale(1);
}

void GameManager::ResetGame() {
    engine().load_scene(level_number());
    engine().clock().set_time_scale(1);
}

void GameManager::MenuGame() {
    start_routine(LoadScene());
    if (PanelLoading) PanelLoading->set_active(true);
    engine().clock().set_time_scale(1);
}

platform::Routine GameManager::LoadScene() {
    // Waiting a frame lets MenuGame switch on the loading panel before the load begins.
    co_await platform::next_frame();
    std::shared_ptr<platform::SceneLoad> load = engine().load_scene_async("Menu");
    load->allow_scene_activation = false;
    while (!load->is_done) {
        if (platform::Text* t = m_Text.get()) t->text = engine().strings().get("battle.loading");
        // Activation is held back from the start of the load, so the loop itself must release it
        // once progress reaches 0.9.
        if (load->progress >= 0.9f) load->allow_scene_activation = true;
        co_await platform::next_frame();
    }
}

void GameManager::ExitGame() {
    engine().quit();
    engine().clock().set_time_scale(1);
}

}  // namespace battle
