// The level scene's battle manager: roster, iron, placement, power-ups, castle and outcome,
// pause and speed, tutorial and sound settings. One per level scene; others find it by type.
//
// The operations are split into files by topic: game_manager.cpp (start-up, frame tick),
// iron.cpp, placement.cpp, power_ups.cpp, outcome.cpp, pause.cpp, tutorial.cpp, sounds.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/notice_panel.h"
#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/ui.h"
#include "units/battle_link.h"

namespace units {
class LevelManager;
}

namespace battle {

// One placeable soldier type of the roster.
struct charercters {
    std::string name_;
    int32_t index = 0;
    platform::ObjectRef friends;  // unit template cloned at placement
    // Soldier bar: fill = remaining cool-down; on it the highlight of the chosen soldier, the
    // iron cost and the marker shown while the iron is short.
    platform::Ref<platform::Image> bar;
    platform::ObjectRef highlight;
    platform::Ref<platform::Text> cost_label;
    platform::ObjectRef shortage_marker;
    int32_t CoolDown = 1;
    int32_t iron_need = 0;
    int32_t Pre_Health = 0;
    std::vector<std::string> dialog;  // voice lines at placement, at least two
};

// One battle power-up: 0 fire, 1 arrow volley, 2 horse.
struct Powerups {
    std::string name_;
    int32_t index = 0;
    platform::Ref<platform::Image> bar;  // fill = remaining recharge; a text below shows the stock
    platform::ObjectRef Selectitem;
    platform::ObjectRef Projectable;
    bool isActive = false;
    int32_t Amount = 0;
    int32_t CoolDown = 1;
};

// What the player did in this battle, as the level's challenge reads it.
struct BattleTally {
    int32_t soldiers_placed = 0;
    int32_t soldiers_lost = 0;
    int32_t power_ups_used = 0;
};

// How the battle ended; once decided it never changes within a scene.
enum class Outcome { None, Won, Lost };

class GameManager : public platform::BehaviourOf<GameManager>, public units::BattleLink {
  public:
    std::vector<charercters> charecter;
    int32_t getIrons_user = 0;
    int32_t Health_Castle = 0;
    // Not scene data: a battle that pays no coins or gems (the daily challenge) clears it.
    bool pays_out = true;
    std::vector<platform::ObjectRef> Effect_spawn;
    platform::ObjectRef PanelStop;
    platform::Ref<platform::Button> Btn_Continuation, Btn_nextTutrials, Btn_again, Btn_Menu2,
        Btn_menu, Btn_menu3, Btn_Again, Btn_NextLevel;
    platform::ObjectRef PanelLoading, PanelGameOver, PanelVictory;
    platform::ObjectRef UICastel;
    platform::ObjectRef Paneltuturial, Bordertutorial;
    platform::Ref<platform::Text> m_Text;
    std::vector<std::string> NotInaNotEnoughIron;
    std::vector<std::string> NotThisPlace;
    std::vector<Powerups> powerup;
    bool Showtutorial = false;
    std::vector<std::string> Description;
    int32_t indexTutrial = 0;
    platform::ObjectRef point_hours;
    platform::Ref<platform::Text> txt_Castel;
    platform::ObjectRef BorderIron;
    int32_t index_ch = 0;
    platform::ObjectRef isnotiroon;
    platform::Ref<platform::Text> iron_total;
    platform::Ref<platform::Text> txtCountEnemy;
    platform::Ref<platform::Text> txttutrial;
    platform::Ref<platform::Button> Btn_Stop;
    std::vector<platform::Ref<platform::AudioSource>> allAudioSources;
    platform::Ref<units::LevelManager> LevelManager;
    platform::Ref<platform::AudioSource> source;
    int32_t OrderLayerCharacter = 0;
    bool IsStopedGame = false;
    bool IsDoublespeedgame = false;
    platform::Ref<platform::Button> btnspeedgame;
    platform::Ref<platform::Text> level_label;  // the level's number
    // The totals counted up on the victory and defeat panels.
    platform::Ref<platform::Text> txt_coins_won, txt_gems_won, txt_coins_lost, txt_gems_lost;
    platform::ObjectRef pause_frame;  // the pause panel's frame, popped open
    // The word before the level's number and the end panels' coin and gem icons, which another
    // battle built on this scene (the daily challenge) words and hides in its own way.
    platform::Ref<platform::Text> level_word;
    std::vector<platform::ObjectRef> payout_icons;

    void awake() override;
    void update() override;

    // Iron (iron.cpp).
    platform::Routine manager_bar();
    void cheak_need_Iron();
    platform::Routine Iron_Increace();
    void Manager_Irons();
    void ShowtxtIronCharacters();
    void ChangeSizeIron(int32_t CI);
    platform::Routine IncreaceIrons(int32_t countiron);

    // Placement (placement.cpp).
    void Place_Soldier();
    void PreHealthLoad(platform::GameObject& ob);
    void btn_ArowMan();
    void btn_sword();
    void btn_spear();
    void btn_shiled();
    void btn_HeavyMan();
    void btn_darvenor();

    // Power-ups (power_ups.cpp).
    void GetAmountPowerUPs_shop();
    void PowerUpClick(int32_t num);
    // Each places its own power-up; the frame tick places every power-up of `powerup` in turn.
    void Place_fire();
    void Place_Arrows();
    void Place_chaior();

    // Castle and outcome (outcome.cpp).
    // An enemy reached the castle: one health less, a defeat at 0. False when the battle already
    // had its outcome, and the arrival counts for nothing.
    [[nodiscard]] bool TackDamageCastle();
    void Show_txtCountEnemy();
    void show_Victory();
    void CheackLevelGame();
    platform::Routine victoryCoinandGem(int32_t C, int32_t G);
    platform::Routine LoseCoinandGem(int32_t C, int32_t G);
    void nextlevel();
    void ResetGame();
    void MenuGame();
    platform::Routine LoadScene();
    void ExitGame();

    // Pause and speed (pause.cpp).
    void Show_PanelStop();
    void Set_Timescale();
    void Close_PanelStop();
    void doubledspeedgame();

    // Tutorial (tutorial.cpp).
    void showtutrialmathed();
    // The skip control of a tutorial read before: the remaining pages pass at once, each through
    // the next-page operation.
    void skiptutrial();

    // Sound settings (sounds.cpp).
    void ChaeckSounds();
    void StopAllAudio();

    // What the units ask of the battle; `irons` is the battle's, inherited from units::IronAccount.
    bool tutorial_holds_fight() const override { return Showtutorial; }
    void enemies_left_changed() override { Show_txtCountEnemy(); }
    void apply_sound_settings() override { ChaeckSounds(); }
    void soldier_fell() override { ++tally_.soldiers_lost; }

    // The battle's outcome so far; Won and Lost are final.
    Outcome outcome() const { return outcome_; }
    // True while the pause panel is open (from its button to its close button).
    bool pause_open() const { return pause_open_; }
    // True while a message for the player is shown: the battle waits behind it.
    bool held_by_notice() const { return notice_hold_; }
    const BattleTally& tally() const { return tally_; }
    // Coins and gems of a victory of `level`; {0, 0} for levels without a payout.
    static std::pair<int32_t, int32_t> victory_payout(int32_t level);

  private:
    int32_t level_number() const;
    void select_soldier(int32_t k);
    platform::GameObject* tile_under_pointer() const;
    // A soldier card dragged onto a tile places there, as a tap on the card and one on the tile.
    void drag_soldier();
    int32_t card_at(platform::Vec2 canvas_point) const;
    void place_on(platform::GameObject& tile);
    // Shared steps of every power-up, by index; its definition (progress::kPowerUps) says how
    // its clone is put on the field.
    void place_power_up(int32_t num);
    platform::Routine power_up_bar(int32_t num);
    // Stores the whole payout at once, then animates the labels from the old totals.
    platform::Routine count_up(int32_t C, int32_t G, platform::Ref<platform::Text> coin_label,
                               platform::Ref<platform::Text> gem_label,
                               platform::Ref<platform::Button> first,
                               platform::Ref<platform::Button> second);
    void end_battle();
    // An outcome decided while the pause panel is open or opening takes its place.
    void close_pause_for_outcome();
    // The speed button's picture follows the time scale: x1 or x3.
    void show_speed();
    // A message for the player stops game time while it shows; the last one dismissed gives
    // back the speed the battle had (pause.cpp).
    void hold_for_notices();
    bool notice_showing();
    // Draws a panel of the heads-up display just above the tutorial's card (and still below
    // the panels that come after it, the loading panel among them).
    void raise(const platform::ObjectRef& panel) const;
    // Refused and made placements (refusal.cpp): the cue on the tile, the nudge of a card still
    // cooling down (null: none), the sound of a soldier set down.
    void show_refusal(platform::GameObject& tile, const charercters* cooling);
    platform::Routine hide_refusal(int shown);
    void sound_placement(platform::GameObject& unit);
    bool music_on() const;
    void play_random(const std::vector<std::string>& clips);
    void set_text(const platform::Ref<platform::Text>& label, int32_t value) const;

    Outcome outcome_ = Outcome::None;
    BattleTally tally_;
    bool pause_open_ = false;
    bool notice_hold_ = false;
    float scale_before_notice_ = 1;
    platform::Ref<platform::NoticePanel> notices_;
    int refusals_shown_ = 0;
};

}  // namespace battle
