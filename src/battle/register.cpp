#include "battle/register.h"

#include "battle/castle_look.h"
#include "battle/clicks_tiles.h"
#include "battle/destory_spawns.h"
#include "battle/game_manager.h"
#include "battle/hours.h"
#include "battle/iron_click.h"
#include "battle/power_damage_enemy.h"
#include "battle/timed_removal.h"
#include "battle/victory_stars.h"
#include "platform/scene_loader.h"

namespace battle {

using platform::FieldReader;

namespace {

void read_roster_entry(charercters& c, const FieldReader& f) {
    f.read("name_", c.name_);
    f.read("index", c.index);
    f.read("friends", c.friends);
    f.read("bar", c.bar);
    f.read("CoolDown", c.CoolDown);
    f.read("iron_need", c.iron_need);
    f.read("Pre_Health", c.Pre_Health);
    f.read("Pre_PowerDamage", c.Pre_PowerDamage);
    f.read("dialog", c.dialog);
    f.read("IsFirstfulled", c.IsFirstfulled);
    if (c.CoolDown <= 0) f.error("CoolDown", "must be at least 1 second");
}

void read_power_up(Powerups& p, const FieldReader& f) {
    f.read("name_", p.name_);
    f.read("index", p.index);
    f.read("bar", p.bar);
    f.read("Selectitem", p.Selectitem);
    f.read("Projectable", p.Projectable);
    f.read("CoolDown", p.CoolDown);
    if (p.CoolDown <= 0) f.error("CoolDown", "must be at least 1 second");
}

void read_game_manager(GameManager& gm, const FieldReader& f) {
    f.read_records("charecter", gm.charecter, read_roster_entry);
    f.read("getIrons_user", gm.getIrons_user);
    f.read("Health_Castle", gm.Health_Castle);
    f.read("Effect_spawn", gm.Effect_spawn);
    f.read("PanelStop", gm.PanelStop);
    f.read("Btn_Continuation", gm.Btn_Continuation);
    f.read("Btn_nextTutrials", gm.Btn_nextTutrials);
    f.read("Btn_again", gm.Btn_again);
    f.read("Btn_Menu2", gm.Btn_Menu2);
    f.read("Btn_menu", gm.Btn_menu);
    f.read("Btn_menu3", gm.Btn_menu3);
    f.read("Btn_Again", gm.Btn_Again);
    f.read("Btn_NextLevel", gm.Btn_NextLevel);
    f.read("PanelLoading", gm.PanelLoading);
    f.read("PanelGameOver", gm.PanelGameOver);
    f.read("PanelVictory", gm.PanelVictory);
    f.read("UICastel", gm.UICastel);
    f.read("Paneltuturial", gm.Paneltuturial);
    f.read("Bordertutorial", gm.Bordertutorial);
    f.read("m_Text", gm.m_Text);
    f.read("NotInaNotEnoughIron", gm.NotInaNotEnoughIron);
    f.read("NotThisPlace", gm.NotThisPlace);
    f.read_records("powerup", gm.powerup, read_power_up);
    f.read("Showtutorial", gm.Showtutorial);
    f.read("Description", gm.Description);
    f.read("btnspeedgame", gm.btnspeedgame);
}

}  // namespace

void register_types(platform::SceneTypes& types) {
    types.behaviour<GameManager>("GameManager", read_game_manager);
    const char* gm = "GameManager";
    types.operation<GameManager>(gm, "btn_ArowMan", &GameManager::btn_ArowMan);
    types.operation<GameManager>(gm, "btn_sword", &GameManager::btn_sword);
    types.operation<GameManager>(gm, "btn_spear", &GameManager::btn_spear);
    types.operation<GameManager>(gm, "btn_shiled", &GameManager::btn_shiled);
    types.operation<GameManager>(gm, "btn_HeavyMan", &GameManager::btn_HeavyMan);
    types.operation<GameManager>(gm, "btn_darvenor", &GameManager::btn_darvenor);
    types.operation<GameManager, int32_t>(gm, "PowerUpClick", &GameManager::PowerUpClick);
    types.operation<GameManager>(gm, "Show_PanelStop", &GameManager::Show_PanelStop);
    types.operation<GameManager>(gm, "Close_PanelStop", &GameManager::Close_PanelStop);
    types.operation<GameManager>(gm, "doubledspeedgame", &GameManager::doubledspeedgame);
    types.operation<GameManager>(gm, "nextlevel", &GameManager::nextlevel);
    types.operation<GameManager>(gm, "ResetGame", &GameManager::ResetGame);
    types.operation<GameManager>(gm, "MenuGame", &GameManager::MenuGame);
    types.operation<GameManager>(gm, "ExitGame", &GameManager::ExitGame);
    types.operation<GameManager>(gm, "showtutrialmathed", &GameManager::showtutrialmathed);

    types.behaviour<IronClick>(
        "IronClick", [](IronClick& p, const FieldReader& f) { f.read("CountIron", p.CountIron); });
    types.behaviour<destorySpawns>("destorySpawns");
    types.behaviour<hours>("hours",
                           [](hours& h, const FieldReader& f) { f.read("speed", h.speed); });
    types.behaviour<spawn_friend>("spawn_friend", [](spawn_friend& s, const FieldReader& f) {
        f.read("index_charecter", s.index_charecter);
        f.read("parent_cahrecters", s.parent_cahrecters);
    });
    types.behaviour<clicks_tiles>("clicks_tiles");
    types.behaviour<power_damage_enemy>("power_damage_enemy",
                                        [](power_damage_enemy& p, const FieldReader& f) {
                                            f.read("power_damage", p.power_damage);
                                            f.read("rendering", p.rendering);
                                        });
    types.behaviour<castle_look>("castle_look", [](castle_look& c, const FieldReader& f) {
        f.read("damaged", c.damaged);
        f.read("ruined", c.ruined);
    });
    types.behaviour<timed_removal>("timed_removal", [](timed_removal& t, const FieldReader& f) {
        f.read("seconds", t.seconds);
    });
    types.behaviour<victory_stars>("victory_stars", [](victory_stars& v, const FieldReader& f) {
        f.read("stars", v.stars);
        f.read("on_sprite", v.on_sprite);
        f.read("off_sprite", v.off_sprite);
        f.read("PanelEnding", v.PanelEnding);
        f.read("ending_delay", v.ending_delay);
    });
}

}  // namespace battle
