#!/usr/bin/env bash
# Builds dezhban-screens and writes the gallery of the game's screens into the folder given.
#   tools/screens/gallery.sh OUT_DIR [BUILD_DIR]
# Each screen is played from a fresh save of its own, so one screen's taps never leak into the next.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 OUT_DIR [BUILD_DIR]" >&2; exit 2; }
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
build="${2:-$root/build-screens}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BUILD_BENCH=OFF >/dev/null
fi
ninja -C "$build" -j4 dezhban-screens >/dev/null
tool="$build/tools/screens/dezhban-screens"
saves="$(mktemp -d)"
trap 'rm -rf "$saves"' EXIT
failed=0

# shoot NAME STEP...: a fresh save, then the steps (SIZE=WxH before the call picks the screen).
shoot() {
    local name="$1"; shift
    rm -rf "${saves:?}/$name"
    if ! "$tool" --out "$out" --data-dir "$saves/$name" --seed 7 --size "${SIZE:-1920x1080}" "$@" \
        2>"$saves/$name.log"; then
        echo "gallery: $name had steps that failed:" >&2
        grep -F "step \"" "$saves/$name.log" >&2 || true
        failed=1
    fi
}

# A player well into the game: the shop open, some coins and gems.
# Every type but the darvenor has fought, so only its page stays locked.
rich=("store levelG 30" "store Coin 25000" "store Gem 400" "store LvL_Smith 1"
      "store Health_Arrowman 12" "store power_Arrowman 2" "store Health_swordman 15" "store power_swordman 2"
      "store Level_Swordman 2" "store Health_spearman 18" "store power_spearman 3"
      "store Health_shiealdman 30" "store power_shiealdman 3" "store Health_heavyman 40" "store power_heavyman 5"
      "scene 0" "wait 2")

shoot menu "wait 2" "shot menu"
shoot loading "wait 2" "tap btn_start" "wait 0.02" "shot loading"
shoot map "store levelG 7" "scene 0" "wait 2" "tap btn_map" "wait 1" "shot map"
shoot settings "wait 2" "tap btn_setting" "wait 1" "shot settings"
shoot clear_progress "wait 2" "tap btn_setting" "wait 1" "tap btn_clear" "wait 1" "shot clear_progress"
shoot about "wait 2" "tap btn_about" "wait 1" "shot about"
shoot notice "wait 2" "notice engine.store_recovered" "wait 0.5" "shot notice"
shoot info "wait 2" "tap btn_info" "wait 1" "shot info_soldiers" \
    "tap thumb_darvenor" "wait 0.8" "shot info_soldiers_darvenor" \
    "tap tab_enemies" "wait 0.8" "shot info_enemies" \
    "tap tab_powers" "wait 0.8" "shot info_powers"
shoot shop_locked "wait 2" "tap btn_shop" "wait 0.6" "shot shop_locked"
shoot shop "${rich[@]}" "tap btn_shop" "wait 1" "shot shop_soldiers" \
    "tap btn_next" "wait 0.8" "shot shop_soldiers_2" \
    "tap item (2)" "wait 2" "shot shop_card" \
    "tap btn_upgrade" "wait 0.8" "shot shop_upgrade_popup"
shoot shop_smith "${rich[@]}" "tap btn_shop" "wait 1" "tap item (1)" "wait 2" "shot shop_smith_card"
shoot shop_darvenor "${rich[@]}" "tap btn_shop" "wait 1" \
    "tap btn_next" "wait 0.5" "tap btn_next" "wait 0.5" "tap btn_next" "wait 0.5" \
    "tap btn_next" "wait 0.5" "tap btn_next" "wait 0.5" "tap btn_next" "wait 0.8" "shot shop_soldiers_darvenor"
shoot shop_powers "${rich[@]}" "tap btn_shop" "wait 1" "tap tab_shop (1)" "wait 0.8" "shot shop_powers" \
    "tap btn_power_fire" "wait 0.8" "shot shop_power_popup"
shoot shop_packs "${rich[@]}" "tap btn_shop" "wait 1" "tap tab_shop (2)" "wait 0.8" "shot shop_packs"

# A battle: the tutorial passed, soldiers placed along the lanes, then the pause panel. Level 10 is
# the first past the power-ups' lesson that offers the spearman and the power-ups on five lanes.
battle=("store levelG 10" "scene 10" "wait 4"
        "tap Soldier_swordman" "tap tile_3_2" "wait 3" "tap Soldier_arrowman" "tap tile_2_1" "wait 3"
        "tap Soldier_swordman" "tap tile_4_2" "wait 3" "tap Soldier_arrowman" "tap tile_1_1" "wait 3"
        "tap Soldier_swordman" "tap tile_5_2" "wait 3" "tap Soldier_arrowman" "tap tile_3_1" "wait 6")
shoot battle "${battle[@]}" "shot battle" "tap PowerUp_FireBtn" "tap tile_3_6" "wait 0.6" "shot battle_fire" \
    "tap Btn_Stop" "wait 1" "shot battle_pause"
shoot defeat "store levelG 3" "store castel 1" "scene 3" "wait 70" "shot defeat"
shoot victory "${battle[@]}" "tap Soldier_spearman" "tap tile_1_2" "wait 3" "tap Soldier_spearman" "tap tile_4_3" \
    "wait 120" "shot victory"

# What a battle tells the player: health bars mid-fight, the volley in flight, a refused
# placement, the raised speed, the castle taking a hit, the not-enough-iron plate.
front=("store levelG 10" "store LvL_Smith 10" "scene 10" "wait 4" "tap Soldier_swordman" "tap tile_4_7" "wait 0.5"
       "tap Soldier_arrowman" "tap tile_2_3" "wait 3" "tap Soldier_swordman" "tap tile_3_7" "wait 3"
       "tap Soldier_arrowman" "tap tile_1_3" "wait 16")
shoot feedback "${front[@]}" "shot feedback_fight" \
    "tap PowerUp_ArrowBtn" "tap tile_3_6" "wait 0.08" "shot feedback_volley" \
    "tap Soldier_arrowman" "tap tile_3_7" "wait 0.1" "shot feedback_refused" \
    "tap Btn_Speed" "wait 0.1" "shot feedback_speed_x3"
shoot castle_hit "store levelG 3" "scene 3" "wait 1" "until casteltxt 90" "wait 0.1" "shot feedback_castle_hit"
# Level 28 offers the heavyman, the spearman and the darvenor, with no notice before the battle.
shoot iron_plate "store levelG 28" "scene 28" "wait 16" "tap Soldier_darvenor" "tap tile_1_3" "wait 0.1" \
    "tap Soldier_heavyman" "tap tile_2_3" "wait 0.1" "tap Soldier_spearman" "tap tile_3_3" "wait 0.1" \
    "tap Soldier_shieldman" "tap tile_4_3" "wait 0.1" "tap Soldier_swordman" "tap tile_5_3" "wait 0.1" \
    "tap Soldier_arrowman" "tap tile_1_1" "wait 0.1" "tap Soldier_darvenor" "tap tile_4_4" "wait 0.4" \
    "shot feedback_iron_plate"
shoot locked_card "store levelG 30" "store Coin 500" "scene 0" "wait 2" "tap btn_shop" "wait 1" \
    "tap btn_next" "wait 0.8" "shot feedback_locked_card"

# Five screen shapes: two tall phones, the 16:9 frame, an old tablet, a small window.
for size in 2340x1080 2400x1080 1920x1080 1600x1200 960x540; do
    SIZE=$size shoot "shape_$size" "wait 2" "shot shape_${size}_menu" "store levelG 30" "scene 0" "wait 2" \
        "tap btn_shop" "wait 1" "shot shape_${size}_shop" "store levelG 3" "scene 3" "wait 4" \
        "tap Soldier_swordman" "tap tile_3_2" "wait 14" "shot shape_${size}_battle"
done

# Small copies of a few of them for the README: README_SHOTS=DIR tools/screens/gallery.sh OUT_DIR
if [ -n "${README_SHOTS:-}" ]; then
    mkdir -p "$README_SHOTS"
    readme="$(cd "$README_SHOTS" && pwd)"
    small() { local dir="$out"; out="$readme"; shoot "$@"; out="$dir"; }
    SIZE=800x450 small r_fight "${front[@]}" "shot fight"
    SIZE=800x450 small r_castle "store levelG 3" "scene 3" "wait 1" "until casteltxt 90" "wait 0.1" "shot castle_hit"
    SIZE=800x450 small r_volley "${front[@]}" "tap PowerUp_ArrowBtn" "tap tile_3_5" "wait 0.08" "shot volley"
    SIZE=780x360 small r_wide "store levelG 3" "scene 3" "wait 4" "tap Soldier_swordman" "tap tile_3_2" "wait 14" \
        "shot wide_2340x1080"
    SIZE=600x450 small r_tablet "wait 2" "shot tablet_1600x1200_menu"
fi
# The campaign: chapter pages of the map, victories of one, two and three stars, the chapters'
# battlefields, and the closing panel after the last level.
shoot map_pages "store levelG 25" "store levelReached 30" "store Stars_1 3" "store Stars_2 3" "store Stars_3 2" \
    "store Stars_21 3" "store Stars_22 2" "store Stars_23 1" "store Stars_24 3" "scene 0" "wait 2" "tap btn_map" "wait 1" \
    "shot map_chapter2" "tap btn_map_previous" "wait 0.5" "shot map_chapter1" \
    "tap btn_map_next" "wait 0.3" "tap btn_map_next" "wait 0.3" "tap btn_map_next" "wait 0.5" "shot map_chapter4"
shoot victory_1star "store levelG 2" "store castel 10" "scene 2" "wait 1" "tap Btn_Speed" "wait 45" "shot victory_1star"
shoot victory_2stars "store levelG 2" "store castel 12" "scene 2" "wait 1" "tap Btn_Speed" "wait 45" "shot victory_2stars"
shoot victory_3stars "store levelG 2" "scene 2" "wait 4" "tap Soldier_swordman" "tap tile_3_3" "wait 3" \
    "tap Soldier_swordman" "tap tile_2_3" "wait 3" "tap Soldier_swordman" "tap tile_4_3" "wait 3" \
    "tap Soldier_arrowman" "tap tile_3_1" "wait 3" "tap Btn_Speed" "wait 45" "shot victory_3stars"
for level in 22 42 62 82 122; do
    shoot "battle_level_$level" "store levelG $level" "scene $level" "wait 22" "shot battle_level_$level"
done
# The last level won by soldiers made unbeatable through the store, then the closing panel.
hold=()
for lane in 1 2 3 4 5; do hold+=("tap Soldier_arrowman" "tap tile_${lane}_1" "wait 4.2"); done
for lane in 1 2 3 4 5; do hold+=("tap Soldier_swordman" "tap tile_${lane}_6" "wait 3.2"); done
shoot ending "store levelG 200" "store Health_swordman 100000" "store power_swordman 100000" \
    "store Health_Arrowman 100000" "store power_Arrowman 100000" "store castel 10" "scene 200" "wait 5" \
    "${hold[@]}" "tap Btn_Speed" "wait 108" "shot ending"

# Rewards of the campaign: a card's debut page, a challenge on the display and its result after
# a victory, the count-up's waiting buttons, the map's star chests, locked and earned packs.
shoot debut_card "store levelG 4" "scene 4" "wait 1" "shot debut_card"
shoot challenge "store levelG 7" "scene 7" "wait 3" "shot challenge_before"
# Level 20 closes its chapter with a boss: its notice is dismissed first.
shoot challenge_paid "store levelG 20" "store castel 60" "scene 20" "wait 1" "tap Btn_nextTutrials" "wait 0.5" \
    "tap Btn_Speed" "wait 41" \
    "shot count_up_waiting" "wait 30" "shot challenge_paid"
stars=("store levelG 61" "store levelReached 61")
for level in $(seq 1 32); do stars+=("store Stars_$level 3"); done
shoot map_chests "${stars[@]}" "store StarChest_0 1" "scene 0" "wait 2" "tap btn_map" "wait 1" "shot map_chests"
shoot shop_packs "store levelG 61" "store PackEarned_0 1" "store PackEarned_3 2" "scene 0" "wait 2" \
    "tap btn_shop" "wait 1" "tap tab_shop (2)" "wait 1" "shot shop_packs"
# The later chapters' kinds: each debut's notice, then the kind on the field; a boss fight with
# its bar, after the notice of its phases.
for level in 103 123 143 163 183; do
    shoot "kind_level_$level" "store levelG $level" "store castel 200" "scene $level" "wait 1" \
        "shot notice_level_$level" "tap Btn_nextTutrials" "wait 16" "shot kind_level_$level"
done
shoot boss "store levelG 20" "store castel 500" "scene 20" "wait 1" "shot boss_notice" \
    "tap Btn_nextTutrials" "wait 85" "shot boss_fight"
# The war chest: its page at its first level, then in a battle lit, bought twice, and dimmed with
# its next price once the wallet cannot pay it.
shoot war_chest_page "store levelG 30" "store Coin 450" "scene 30" "wait 1" "shot war_chest_page"
shoot war_chest "store levelG 45" "store Coin 450" "scene 45" "wait 14" "shot war_chest_ready" \
    "tap WarChest" "wait 0.3" "tap WarChest" "wait 0.5" "shot war_chest_dimmed"

# The boss bar at two phases of one fight (draining towards its first mark, then past it with the
# band it called on the field), on the 16:9 frame and on a small phone, and behind a boss's ward;
# the enemies' page with a met boss's card and a veiled one.
bossfight=("store levelG 20" "store castel 500" "store power_Arrowman 3" "store Health_Arrowman 400" "scene 20"
           "wait 1" "tap Btn_nextTutrials" "wait 1")
for lane in 1 2 3 4 5; do bossfight+=("tap Soldier_arrowman" "tap tile_${lane}_1" "wait 7.2"); done
shoot boss_phases "${bossfight[@]}" "wait 52" "shot boss_bar_phase_0" "wait 18" "shot boss_bar_phase_1"
SIZE=844x390 shoot boss_phone "${bossfight[@]}" "wait 70" "shot boss_bar_844x390"
# The third chapter's boss behind its ward: the bar veiled while nothing hurts it.
ward=("store levelG 60" "store castel 900" "store power_Arrowman 6" "store Health_Arrowman 900" "scene 60" "wait 1"
      "tap Btn_nextTutrials" "wait 1")
for lane in 1 2 3 4 5; do ward+=("tap Soldier_arrowman" "tap tile_${lane}_1" "wait 7.2"); done
shoot boss_ward "${ward[@]}" "wait 105" "shot boss_bar_ward"
shoot info_bosses "store levelReached 61" "store BossMet_4 1" "scene 0" "wait 2" "tap btn_info" "wait 1" \
    "tap tab_enemies" "wait 0.8" "tap thumb_enemy_boss_4" "wait 0.8" "shot info_boss_card" \
    "tap thumb_enemy_boss_5" "wait 0.8" "shot info_boss_veiled"
echo "gallery: $(ls "$out"/*.png | wc -l) screens in $out"
exit $failed
