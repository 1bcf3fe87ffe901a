"""Writes svg_preview layouts that mock the battle and menu screens with this folder's art.

    python3 tools/art/mock_screens.py OUT_DIR
    svg_preview scene assets OUT_DIR/battle.json battle.png     (and menu, map, settings, shop, packs,
                                                                card, panels, tutorial)
"""
import json
import os
import sys

W, H = 1920, 1080
LANES = [3.8, 1.8, -0.2, -2.2, -4.2]


def ui(sprite, anchor, pos, size, parent=(0, 0, W, H)):
    """A rect in canvas pixels (top-left origin) from an anchored, y-up position."""
    px, py, pw, ph = parent
    cx = px + anchor[0] * pw + pos[0]
    cy = py + ph - (anchor[1] * ph + pos[1])
    rect = [cx - size[0] / 2, cy - size[1] / 2, size[0], size[1]]
    return {"ui": sprite, "rect": rect}, rect


def text(s, rect, size=40):
    return {"text": s, "at": [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2 - size * 0.6], "size": size,
            "align": "center"}


def battle():
    items = [{"world": "battle/background.svg", "at": [0, 1.5], "size": [37.4, 21.1], "pivot": [0.5, 0.5]},
             {"world": "battle/house1.svg", "at": [6.35, 10], "size": [6, 5], "pivot": [0.5, 0.5]},
             {"world": "battle/forge.svg", "at": [-1.4, 6.4], "size": [3.6, 2.6], "pivot": [0.5, 0.5]}]
    for li, y in enumerate(LANES):
        for c in range(9):
            kind = "tile_dirt" if (li + c) % 2 == 0 else "tile_grass"
            items.append({"world": f"battle/{kind}.svg", "at": [-12.5 + 2.5 * c, y], "size": [2.45, 1.95],
                          "pivot": [0.5, 0.5]})
        items.append({"world": "battle/spawn_gate.svg", "at": [17.8, y], "size": [1.6, 2.0], "pivot": [0.5, 0.5]})
        items.append({"world": "battle/zone_marker.svg", "at": [-14.6, y], "size": [0.8, 1.9], "pivot": [0.5, 0.5]})
    items.append({"world": "battle/castle.svg", "at": [-16.4, 0.2], "size": [5.2, 12], "pivot": [0.5, 0.5]})
    items.append({"rig": "rigs/blacksmith.rig.json", "anim": "work", "t": 0.4, "at": [-1.4, 6.62]})
    units = [("arrowman", "idle", -12.5, 3.8), ("swordman", "attack1", -5.0, 1.8), ("spearman", "idle", -7.5, -0.2),
             ("shieldman", "idle", -2.5, -2.2), ("heavyman", "attack2", 0.0, -4.2), ("darvenor", "idle", -10, -0.2)]
    for name, anim, x, y in units:
        items.append({"rig": f"rigs/{name}.rig.json", "anim": anim, "t": 0.3, "at": [x, y]})
    for name, x, y in (("enemy_sword", -3.2, 1.8), ("enemy_axe", 1.6, -4.2), ("enemy_spear", 11, 3.8),
                       ("enemy_archer", 13, -2.2)):
        items.append({"rig": f"rigs/{name}.rig.json", "anim": "walk", "t": 0.2, "at": [x, y]})
    items.append({"world": "units/iron_pickup.svg", "at": [4.5, -0.6], "size": [1.0, 0.875], "pivot": [0.5, 0.5]})
    # Heads-up display.
    for i, name in enumerate(["arrowman", "swordman", "spearman", "shieldman", "heavyman", "darvenor"]):
        it, r = ui("hud/slot_frame.svg", (0.5, 0), (-560 + 160 * i, 95), (150, 160))
        items.append(it)
        items.append(ui(f"hud/portrait_{name}.svg", (0.5, 0.5), (0, 12), (120, 120), r)[0])
        if i == 1:
            items.append(ui("hud/slot_highlight.svg", (0.5, 0.5), (0, 0), (170, 180), r)[0])
        if i >= 4:
            items.append(ui("hud/shortage.svg", (1, 1), (-22, -22), (44, 44), r)[0])
        items.append(text(str(30 + 20 * i), [r[0] + 20, r[1] + 160 - 66, 110, 44], 32))
    for i, name in enumerate(["fire", "arrows", "horse"]):
        it, r = ui("hud/powerup_frame.svg", (1, 0), (-420 + 150 * i, 95), (140, 140))
        items.append(it)
        items.append(ui(f"hud/powerup_{name}.svg", (0.5, 0.5), (0, 6), (110, 110), r)[0])
        items.append(ui("hud/stock_badge.svg", (1, 0), (-26, 24), (60, 44), r)[0])
    it, r = ui("hud/iron_frame.svg", (0, 1), (225, -128), (110, 110))
    items += [it, ui("hud/icon_iron.svg", (0.5, 0.5), (-28, 0), (80, 80), r)[0]]
    it, r = ui("hud/castle_badge.svg", (0, 1), (225, -250), (110, 110))
    items += [it, ui("hud/icon_castle.svg", (0.5, 0.5), (-28, 0), (80, 80), r)[0]]
    items.append(ui("hud/level_frame.svg", (0.5, 1), (0, -70), (320, 100))[0])
    items.append(ui("hud/enemy_count.svg", (1, 1), (-470, -70), (260, 100))[0])
    items.append(ui("hud/btn_speed.svg", (1, 1), (-250, -70), (120, 120))[0])
    items.append(ui("hud/btn_pause.svg", (1, 1), (-100, -70), (120, 120))[0])
    return {"size": [W, H], "camera": {"centre": [0, 1.5], "half_height": 10.5}, "background": "#86b24a",
            "items": items}


def screen(items):
    return {"size": [W, H], "camera": {"centre": [0, 0], "half_height": 10.5}, "background": "#203040",
            "items": items}


def menu():
    items = [ui("menu/background.svg", (0.5, 0.5), (0, 0), (W, H))[0],
             ui("menu/logo.svg", (0.5, 1), (0, -200), (760, 300))[0],
             ui("menu/btn_start.svg", (0.5, 0.5), (0, -40), (520, 170))[0],
             ui("menu/level_frame.svg", (0.5, 0.5), (0, 150), (420, 110))[0],
             ui("menu/btn_wood.svg", (0.5, 0.5), (-420, -250), (340, 120))[0],
             ui("menu/btn_wood.svg", (0.5, 0.5), (420, -250), (340, 120))[0],
             ui("menu/btn_red.svg", (0.5, 0.5), (0, -250), (340, 110))[0]]
    for sprite, anchor, pos in (("menu/btn_setting.svg", (0, 0), (90, 90)), ("menu/btn_about.svg", (0, 0), (240, 90)),
                                ("menu/btn_othergames.svg", (1, 0), (-90, 90)), ("menu/btn_rate.svg", (1, 0), (-240, 90))):
        items.append(ui(sprite, anchor, pos, (120, 120))[0])
    return screen(items)


def level_map():
    items = [ui("menu/map_background.svg", (0.5, 0.5), (0, 0), (W, H))[0]]
    nodes = [(-700, -260), (-450, -150), (-200, -250), (50, -120), (300, -200), (560, -80), (700, 120), (420, 220),
             (120, 160), (-180, 260), (-480, 200), (-720, 60)]
    for i, pos in enumerate(nodes):
        it, r = ui("menu/map_node.svg", (0.5, 0.5), pos, (120, 120))
        items.append(it)
        if i < 4:
            items.append(ui("menu/map_flag_won.svg", (0.5, 0.5), (0, 70), (90, 50), r)[0])
        elif i == 4:
            items.append(ui("menu/map_marker_next.svg", (0.5, 0.5), (0, 90), (100, 70), r)[0])
        else:
            items.append(ui("menu/map_lock.svg", (0.5, 0.5), (0, 0), (70, 80), r)[0])
    items.append(ui("menu/btn_close.svg", (1, 1), (-60, -60), (96, 96))[0])
    return screen(items)


def settings():
    items = [ui("menu/background.svg", (0.5, 0.5), (0, 0), (W, H))[0], {"rect": [0, 0, W, H], "color": "#0a0604a0"}]
    it, r = ui("menu/panel.svg", (0.5, 0.5), (0, 0), (1300, 820))
    items.append(it)
    items += [ui("menu/tab.svg", (0.5, 0.5), (380, 360), (340, 100), r)[0],
              ui("menu/tab.svg", (0.5, 0.5), (0, 360), (340, 100), r)[0],
              ui("menu/tab_mark.svg", (0.5, 0.5), (380, 305), (300, 16), r)[0],
              ui("menu/toggle_on.svg", (0.5, 0.5), (-200, 120), (220, 100), r)[0],
              ui("menu/toggle_off.svg", (0.5, 0.5), (-200, -40), (220, 100), r)[0],
              ui("menu/btn_green.svg", (0.5, 0.5), (-150, -260), (260, 100), r)[0],
              ui("menu/btn_red.svg", (0.5, 0.5), (200, -260), (260, 100), r)[0],
              ui("menu/btn_close.svg", (1, 1), (-60, -60), (96, 96), r)[0],
              ui("menu/chapter1.svg", (0.5, 0.5), (300, 60), (450, 190), r)[0]]
    return screen(items)


def shop():
    items = [ui("shop/background.svg", (0.5, 0.5), (0, 0), (W, H))[0],
             ui("shop/wallet.svg", (0, 1), (330, -70), (560, 100))[0],
             ui("menu/btn_close.svg", (1, 1), (-60, -60), (96, 96))[0]]
    it, r = ui("shop/soldier_frame.svg", (0.5, 0.5), (0, -20), (600, 640))
    items += [it, ui("shop/soldier_swordman.svg", (0.5, 0.5), (0, 60), (420, 460), r)[0],
              ui("shop/btn_upgrade.svg", (0.5, 0.5), (0, -250), (380, 120), r)[0],
              ui("shop/arrow_left.svg", (0.5, 0.5), (-400, -20), (110, 130))[0],
              ui("shop/arrow_right.svg", (0.5, 0.5), (400, -20), (110, 130))[0]]
    for i, kind in enumerate(["fire", "volley", "horse", "castle"]):
        x = -740 if i < 2 else 740
        y = 200 if i % 2 == 0 else -230
        it, r = ui("shop/pack_frame.svg", (0.5, 0.5), (x, y), (300, 400))
        items += [it, ui(f"shop/power_{kind}.svg", (0.5, 0.5), (0, 40), (200, 230), r)[0]]
    for i in range(3):
        items.append(ui("shop/dot_on.svg" if i == 1 else "shop/dot_off.svg", (0.5, 0.5), (-40 + 40 * i, -380), (30, 30))[0])
    return screen(items)


def packs():
    items = [ui("shop/background.svg", (0.5, 0.5), (0, 0), (W, H))[0]]
    names = ["coins_s", "coins_m", "coins_l", "coins_xl", "chest_s", "gems_s", "gems_m", "gems_l", "gems_xl", "chest_l"]
    badges = {2: "foru", 3: "offer", 8: "limited1", 9: "limited2"}
    for i, name in enumerate(names):
        x = -720 + (i % 5) * 360
        y = 220 if i < 5 else -200
        it, r = ui("shop/pack_frame.svg", (0.5, 0.5), (x, y), (340, 300))
        items += [it, ui(f"shop/pack_{name}.svg", (0.5, 0.5), (0, 30), (200, 170), r)[0],
                  ui("shop/btn_buy.svg", (0.5, 0), (0, -40), (240, 90), r)[0]]
        if i in badges:
            items.append(ui(f"shop/pack_{badges[i]}.svg", (0.5, 0.5), (120, 110), (110, 110), r)[0])
    items.append(ui("shop/pack_special.svg", (0.5, 0.5), (0, 470), (420, 120))[0])
    return screen(items)


def info_card():
    items = [ui("menu/background.svg", (0.5, 0.5), (0, 0), (W, H))[0], {"rect": [0, 0, W, H], "color": "#0a0604a0"}]
    it, r = ui("cards/card_frame.svg", (0.5, 0.5), (-80, -20), (900, 600))
    items += [it, ui("cards/heavyman.svg", (0.5, 0.5), (-230, 40), (380, 420), r)[0]]
    for i, name in enumerate(["arrowman", "swordman", "spearman", "shieldman", "heavyman", "darvenor", "blacksmith",
                              "castle"]):
        items.append(ui(f"cards/thumb_{name}.svg", (0.5, 0.5), (560, 400 - 118 * i), (110, 110))[0])
    items.append(ui("menu/btn_close.svg", (1, 1), (-60, -60), (96, 96))[0])
    return screen(items)


def panels():
    items = [ui("battle/background.svg", (0.5, 0.5), (0, 0), (W, H))[0], {"rect": [0, 0, W, H], "color": "#0a0604b0"}]
    it, r = ui("hud/panel_victory.svg", (0.5, 0.5), (-450, 0), (820, 660))
    items += [it, ui("hud/icon_coin.svg", (0.5, 0.5), (110, 80), (90, 90), r)[0],
              ui("hud/icon_gem.svg", (0.5, 0.5), (110, -30), (90, 90), r)[0],
              ui("hud/btn_long.svg", (0.5, 0.5), (150, -190), (260, 100), r)[0],
              ui("hud/btn_long.svg", (0.5, 0.5), (-150, -190), (260, 100), r)[0]]
    it, r = ui("hud/panel_defeat.svg", (0.5, 0.5), (450, 0), (820, 660))
    items += [it, ui("hud/btn_long.svg", (0.5, 0.5), (0, -190), (260, 100), r)[0]]
    return screen(items)


def tutorial():
    items = [ui("battle/background.svg", (0.5, 0.5), (0, 0), (W, H))[0], {"rect": [0, 0, W, H], "color": "#0a060480"}]
    it, r = ui("hud/panel_tutorial.svg", (0.5, 0.5), (0, 0), (1300, 460))
    items += [it, ui("hud/lady.svg", (1, 0.5), (-150, 40), (300, 420), r)[0],
              ui("hud/btn_long.svg", (0.5, 0), (-300, 60), (260, 90), r)[0]]
    it, r = ui("hud/panel_pause.svg", (0.5, 0.5), (0, -330), (390, 360))
    items.append(it)
    return screen(items)


def main(out):
    os.makedirs(out, exist_ok=True)
    screens = {"battle": battle(), "menu": menu(), "map": level_map(), "settings": settings(), "shop": shop(),
               "packs": packs(), "card": info_card(), "panels": panels(), "tutorial": tutorial()}
    for name, layout in screens.items():
        with open(os.path.join(out, f"{name}.json"), "w") as f:
            json.dump(layout, f)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/tmp")
