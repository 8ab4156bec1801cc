#!/usr/bin/env python3
"""Every character the game's texts use is in the fonts the page ships.

The page draws its texts with the Korean font cut down to the characters of the game's
sources; a text in a file the cut did not read (a header, a new folder) would show as
a box. This reads every source and table of the game as the cut does and checks each
character against the site's fonts.

usage: font_covers.py SITE SOURCE_ROOT
"""
import glob
import os
import sys

# no byte-code beside the sources in the checkout
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "tools"))
import font_subset  # noqa: E402

# the folders of the game's code and tables (the tests, tools and benchmarks draw nothing)
FOLDERS = ["engine", "platform", "core", "startup", "field", "combat", "stage", "boss", "collection", "ads",
           "scenes", "headless", "web", "data"]


def main(site, root):
    fonts = glob.glob(os.path.join(site, "v", "*", "fonts", "*.ttf"))
    if not fonts:
        sys.exit("font_covers.py: no fonts under " + site)
    sources = []
    for folder in FOLDERS:
        for pattern in ("*.cpp", "*.h", "*.xml"):
            sources += glob.glob(os.path.join(root, folder, "**", pattern), recursive=True)
    used = {}
    for path in sorted(sources):
        for ch, where in font_subset.characters_of(path).items():
            used.setdefault(ch, where)
    missing = []
    for font in fonts:
        have = font_subset.cmap_of(font)
        for ch, where in sorted(used.items()):
            if ord(ch) not in have:
                missing.append("%s has no U+%04X %s, used in %s" % (os.path.basename(font), ord(ch), ch,
                                                                    os.path.relpath(where, root)))
    if missing:
        print("\n".join(missing))
        return 1
    print("font_covers.py: %d characters of %d files in %d fonts" % (len(used), len(sources), len(fonts)))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
