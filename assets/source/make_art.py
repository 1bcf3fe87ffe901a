"""Writes every picture, rig and the manifest of the game's art. Run: python3 assets/source/make_art.py"""

import sys

import soldiers


def main(only=None):
    for make in soldiers.ALL:
        rig = make()
        if only and rig.name not in only:
            continue
        print(rig.save())


if __name__ == "__main__":
    main(sys.argv[1:])
