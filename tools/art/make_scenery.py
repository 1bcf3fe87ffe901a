"""Writes the scenery and interface pictures under assets/ (battle, hud, menu, shop, cards).

    python3 tools/art/make_scenery.py [FOLDER...]

Edit these generators, not their outputs; both are committed. Unit portraits are composed
in from assets/units/portraits/, so run the unit generator first when they change.
"""
import importlib
import sys

import uikit

FOLDERS = ["battle", "hud", "menu", "shop", "cards"]


def main(argv):
    wanted = argv or FOLDERS
    for name in wanted:
        if name not in FOLDERS:
            sys.exit(f"unknown folder {name!r}; choose from {', '.join(FOLDERS)}")
        module = importlib.import_module(f"art_{name}" if name != "battle" else "battle")
        for rel, doc in module.build().items():
            doc.save(rel)
            print(rel)
    _ = uikit


if __name__ == "__main__":
    main(sys.argv[1:])
