// The battle's behaviour types with their declared fields and button operations.
#include "battle/register.h"

#include "battle/battle_guide.h"
#include "battle/castle_look.h"
#include "battle/challenge.h"
#include "battle/clicks_tiles.h"
#include "battle/destory_spawns.h"
#include "battle/game_manager.h"
#include "battle/hours.h"
#include "battle/iron_click.h"
#include "battle/outcome_music.h"
#include "battle/power_damage_enemy.h"
#include "battle/timed_removal.h"
#include "battle/victory_stars.h"
#include "battle/war_chest.h"
#include "platform/scene_loader.h"
#include "units/limits.h"

namespace battle {

using platform::FieldReader;
using platform::Fields;
using namespace units::limits;

namespace {

// Builds the tables through which scene data fills the battle's behaviours and buttons reach their
// methods. Three helpers describe the roster record, the power-up record and the manager, whose
// table nests the other two, so every entry in those lists is read and checked by its own rules.
// register_types then hands the manager's table, and the smaller ones it builds in place, to
// SceneTypes under a text name. Limits sit beside the fields they bound, each with the message
// that explains it.
constexpr double kMaxCoolDown = 600;
constexpr const char* kCoolDownWhy = "a button that waits more than ten minutes never comes back";

Fields<charercters> roster_fields() {
    Fields<charercters> f;
    SCENE_FIELD(f, name_);
    SCENE_FIELD(f, index);
    SCENE_FIELD(f, friends);
    SCENE_FIELD(f, bar);
    SCENE_FIELD(f, highlight);
    SCENE_FIELD(f, cost_label);
    SCENE_FIELD(f, shortage_marker);
    SCENE_FIELD(f, CoolDown);
    SCENE_FIELD(f, iron_need);
    SCENE_FIELD(f, Pre_Health);
    SCENE_FIELD(f, dialog);
    // The first argument is plain text, so it has to match the member bound above; the compiler
    // does not notice when a renamed member and this string part ways.
    f.range("CoolDown", 1, kMaxCoolDown, kCoolDownWhy);
    f.range("iron_need", 0, kMaxIron, kIronWhy);
    f.range("Pre_Health", 0, kMaxHealth, kHealthWhy);
    f.check([](charercters& c, const FieldReader& r) {
        // Only a cool-down at or below zero is reported here; the bounds of 1 and 600 seconds
        // themselves belong to the range rule above.
        if (c.CoolDown <= 0) r.error("CoolDown", "must be at least 1 second");
    });
    return f;
}

// Power-up entries share the roster's cool-down limit and message. Ranges for iron and health have
// no counterpart here because this record binds no such fields.
Fields<Powerups> power_up_fields() {
    Fields<Powerups> f;
    SCENE_FIELD(f, name_);
    SCENE_FIELD(f, index);
    SCENE_FIELD(f, bar);
    SCENE_FIELD(f, Selectitem);
    SCENE_FIELD(f, Projectable);
    SCENE_FIELD(f, CoolDown);
    f.range("CoolDown", 1, kMaxCoolDown, kCoolDownWhy);
    f.check([](Powerups& p, const FieldReader& r) {
        if (p.CoolDown <= 0) r.error("CoolDown", "must be at least 1 second");
    });
    return f;
}

Fields<GameManager> game_manager_fields() {
    Fields<GameManager> f;
    SCENE_RECORDS(f, charecter, roster_fields());
    SCENE_FIELD(f, getIrons_user);
    SCENE_FIELD(f, Health_Castle);
    // The roster's iron_need has the same ceiling, so a price within its range is never above the
    // largest amount this field may hold.
    f.range("getIrons_user", 0, kMaxIron, kIronWhy);
    f.range("Health_Castle", 0, kMaxCastleHealth, kCastleWhy);
    SCENE_FIELD(f, Effect_spawn);
    SCENE_FIELD(f, PanelStop);
    SCENE_FIELD(f, Btn_Continuation);
    SCENE_FIELD(f, Btn_nextTutrials);
    // Btn_again and Btn_Again, further down, differ only in case and are two separate members, as
    // are Btn_Menu2, Btn_menu and Btn_menu3. Merging any of them would leave one button unbound.
    SCENE_FIELD(f, Btn_again);
    SCENE_FIELD(f, Btn_Menu2);
    SCENE_FIELD(f, Btn_menu);
    SCENE_FIELD(f, Btn_menu3);
    SCENE_FIELD(f, Btn_Again);
    SCENE_FIELD(f, Btn_NextLevel);
    SCENE_FIELD(f, PanelLoading);
    SCENE_FIELD(f, PanelGameOver);
    SCENE_FIELD(f, PanelVictory);
    SCENE_FIELD(f, UICastel);
    SCENE_FIELD(f, Paneltuturial);
    SCENE_FIELD(f, Bordertutorial);
    SCENE_FIELD(f, m_Text);
    SCENE_FIELD(f, NotInaNotEnoughIron);
    SCENE_FIELD(f, NotThisPlace);
    SCENE_RECORDS(f, powerup, power_up_fields());
    SCENE_FIELD(f, Showtutorial);
    SCENE_FIELD(f, Description);
    SCENE_FIELD(f, btnspeedgame);
    SCENE_FIELD(f, iron_total);
    SCENE_FIELD(f, txt_Castel);
    SCENE_FIELD(f, BorderIron);
    SCENE_FIELD(f, point_hours);
    SCENE_FIELD(f, isnotiroon);
    SCENE_FIELD(f, txtCountEnemy);
    SCENE_FIELD(f, txttutrial);
    SCENE_FIELD(f, level_label);
    SCENE_FIELD(f, txt_coins_won);
    SCENE_FIELD(f, txt_gems_won);
    SCENE_FIELD(f, txt_coins_lost);
    SCENE_FIELD(f, txt_gems_lost);
    SCENE_FIELD(f, pause_frame);
    SCENE_FIELD(f, level_word);
    SCENE_FIELD(f, payout_icons);
    SCENE_FIELD(f, Btn_Stop);
    return f;
}

}  // namespace

// Declares the four battlefield layers, then one entry per behaviour. The quoted names and the
// bound members are what scene data refers to, so odd spellings such as parent_cahrecters are part
// of the format and can't be tidied here alone.
void register_types(platform::SceneTypes& types) {
    for (const char* layer : kBattleLayers) types.physics_layer(layer);
    // The returned handle is kept because the operations below are attached to it; a behaviour
    // without button operations needs no handle.
    auto gm = types.behaviour<GameManager>("GameManager", game_manager_fields());
    SCENE_OPERATION(gm, btn_ArowMan);
    SCENE_OPERATION(gm, btn_sword);
    SCENE_OPERATION(gm, btn_spear);
    SCENE_OPERATION(gm, btn_shiled);
    SCENE_OPERATION(gm, btn_HeavyMan);
    SCENE_OPERATION(gm, btn_darvenor);
    SCENE_OPERATION(gm, PowerUpClick);
    SCENE_OPERATION(gm, Show_PanelStop);
    SCENE_OPERATION(gm, Close_PanelStop);
    SCENE_OPERATION(gm, doubledspeedgame);
    SCENE_OPERATION(gm, nextlevel);
    SCENE_OPERATION(gm, ResetGame);
    SCENE_OPERATION(gm, MenuGame);
    SCENE_OPERATION(gm, ExitGame);
    SCENE_OPERATION(gm, showtutrialmathed);
    SCENE_OPERATION(gm, skiptutrial);

    Fields<IronClick> iron;
    SCENE_FIELD(iron, CountIron);
    // The behaviour's type is deduced from the Fields argument, so only the name is spelt out. The
    // table is moved in and must not be used after this call.
    types.behaviour("IronClick", std::move(iron));
    // With no field table there is nothing to deduce the type from, so it is given explicitly.
    types.behaviour<destorySpawns>("destorySpawns");
    Fields<hours> horse;
    SCENE_FIELD(horse, speed);
    types.behaviour("hours", std::move(horse));
    Fields<spawn_friend> spawner;
    SCENE_FIELD(spawner, index_charecter);
    SCENE_FIELD(spawner, parent_cahrecters);
    types.behaviour("spawn_friend", std::move(spawner));
    types.behaviour<clicks_tiles>("clicks_tiles");
    Fields<power_damage_enemy> power;
    SCENE_FIELD(power, power_damage);
    SCENE_FIELD(power, rendering);
    types.behaviour("power_damage_enemy", std::move(power));
    Fields<castle_look> castle;
    SCENE_FIELD(castle, damaged);
    SCENE_FIELD(castle, ruined);
    types.behaviour("castle_look", std::move(castle));
    Fields<timed_removal> removal;
    SCENE_FIELD(removal, seconds);
    types.behaviour("timed_removal", std::move(removal));
    Fields<victory_stars> stars;
    // The first name is the local table, the second the member of victory_stars that happens to
    // share it; the outcome_music entry repeats this pattern with music.
    SCENE_FIELD(stars, stars);
    SCENE_FIELD(stars, on_sprite);
    SCENE_FIELD(stars, off_sprite);
    SCENE_FIELD(stars, PanelEnding);
    SCENE_FIELD(stars, ending_delay);
    types.behaviour("victory_stars", std::move(stars));
    Fields<battle_challenge> challenge;
    SCENE_FIELD(challenge, rule);
    SCENE_FIELD(challenge, limit);
    SCENE_FIELD(challenge, coins);
    SCENE_FIELD(challenge, gems);
    SCENE_FIELD(challenge, hud_label);
    SCENE_FIELD(challenge, result_label);
    types.behaviour("battle_challenge", std::move(challenge));
    Fields<war_chest> chest;
    SCENE_FIELD(chest, iron);
    SCENE_FIELD(chest, prices);
    SCENE_FIELD(chest, button);
    SCENE_FIELD(chest, iron_label);
    SCENE_FIELD(chest, price_label);
    SCENE_FIELD(chest, uses_label);
    SCENE_FIELD(chest, wallet_label);
    auto chest_type = types.behaviour<war_chest>("war_chest", std::move(chest));
    // Only buy is offered to buttons. It drops the result that try_buy returns, so code that needs
    // the outcome calls try_buy directly.
    SCENE_OPERATION(chest_type, buy);
    Fields<battle_guide> guide;
    SCENE_FIELD(guide, levels);
    SCENE_FIELD(guide, arrow);
    SCENE_FIELD(guide, tile_arrow);
    SCENE_FIELD(guide, note);
    SCENE_FIELD(guide, card);
    SCENE_FIELD(guide, tile);
    SCENE_FIELD(guide, power_up);
    types.behaviour("battle_guide", std::move(guide));
    Fields<outcome_music> music;
    SCENE_FIELD(music, music);
    types.behaviour("outcome_music", std::move(music));
}

}  // namespace battle
