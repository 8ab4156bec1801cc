#!/usr/bin/env python3
"""The characters the game's texts use, and the Korean font cut down to them.

The texts are the string literals of the game's C++ sources and the text of its
balance tables; every printable ASCII character is kept too (numbers, names typed
by players). A text that needs a character the font does not have stops the build,
naming the character and the file that uses it.

usage: font_subset.py OUT_DIR FONT... --texts FILE...
"""
import os
import re
import subprocess
import sys

# "...", u8"...", L"..." with escapes; R"(...)" raw strings too
LITERAL = re.compile(r'(?:u8|u|U|L)?R"([^(\s]*)\((.*?)\)\1"|(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"', re.S)
XML_TEXT = re.compile(r">([^<]+)<|\"([^\"]*)\"")


def characters_of(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = {}
    if path.endswith(".xml"):
        pieces = [a or b for a, b in XML_TEXT.findall(text)]
    else:
        # comments hold no drawn text
        text = re.sub(r"//[^\n]*|/\*.*?\*/", lambda m: "" if '"' not in m.group(0) else m.group(0), text, flags=re.S)
        pieces = [raw or plain for _, raw, plain in LITERAL.findall(text)]
    for piece in pieces:
        for ch in piece:
            if ord(ch) >= 0x80 and ch not in found:
                found[ch] = path
    return found


def needed(text_files):
    chars = {chr(c): "(printable ASCII)" for c in range(0x20, 0x7F)}
    for path in text_files:
        for ch, where in characters_of(path).items():
            chars.setdefault(ch, where)
    return chars


def cmap_of(font_path):
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        sys.exit("font_subset.py: fontTools is missing (Debian: apt-get install fonttools)")
    font = TTFont(font_path, lazy=True)
    return set(font.getBestCmap().keys())


def subset(font, out_dir, chars):
    out = os.path.join(out_dir, os.path.basename(font))
    text_file = out + ".chars.txt"
    with open(text_file, "w", encoding="utf-8") as f:
        f.write("".join(sorted(chars)))
    # hinting instructions are dropped: the game asks FreeType for light hinting,
    # which its own auto-hinter does
    subprocess.run(["pyftsubset", font, "--text-file=" + text_file, "--output-file=" + out,
                    "--no-hinting", "--desubroutinize", "--layout-features=", "--name-IDs=*",
                    "--notdef-outline", "--recalc-bounds", "--drop-tables+=TSI0,TSI1,TSI2,TSI3,TSI5"],
                   check=True)
    os.remove(text_file)
    return out


def main(argv):
    if "--texts" not in argv:
        sys.exit(__doc__)
    cut = argv.index("--texts")
    out_dir, fonts, texts = argv[0], argv[1:cut], argv[cut + 1:]
    os.makedirs(out_dir, exist_ok=True)
    chars = needed(texts)
    # control characters are laid out, never drawn
    drawn = {ch: w for ch, w in chars.items() if ch not in "\n\t\r"}
    for font in fonts:
        out = subset(font, out_dir, drawn)
        have = cmap_of(out)
        missing = sorted((ch for ch in drawn if ord(ch) not in have), key=ord)
        if missing:
            for ch in missing:
                print("font_subset.py: %s has no U+%04X %r, used in %s" % (os.path.basename(font), ord(ch), ch, drawn[ch]),
                      file=sys.stderr)
            sys.exit(1)
    print("font_subset.py: %d characters" % len(drawn))


if __name__ == "__main__":
    main(sys.argv[1:])
