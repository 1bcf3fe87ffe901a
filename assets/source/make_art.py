"""Writes every unit picture, rig and sprite of the game. Run: python3 assets/source/make_art.py [NAMES...]"""

import sys

import effects
import enemies
import portraits
import soldiers
import workers


def main(only=None):
    for make in soldiers.ALL + enemies.ALL + workers.ALL + effects.ALL:
        if only and make.__name__ not in only:
            continue
        rig = make()
        print(rig.save())
        shot = portraits.portrait(rig)
        if shot:
            print(shot)
    if not only or "sprites" in only:
        for line in effects.write_sprites():
            print(line)


if __name__ == "__main__":
    main(sys.argv[1:])
