#!/usr/bin/env python3
"""Writes the static site of the browser build.

    site/index.html, manifest.webmanifest, sw.js, icons/   the page, the install and offline parts
    site/v/BUILD/                                          this build's files (game, fonts, shell.js)

BUILD is a digest of the build's files: a new build lives in a new folder, so a
page or a service worker never mixes the files of two builds. Every text file and
the WebAssembly get a gzip twin (FILE.gz) and a brotli twin (FILE.br, where Python
has the brotli module: Debian's python3-brotli) for servers that send such files as
they are; sizes.json lists each file's size raw and compressed.

usage: make_site.py --out DIR --page DIR --game PREFIX --icons PI_ICONS_JS
                    --font TTF [--font TTF] --texts FILE...
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

try:
    import brotli
except ImportError:  # the site is whole without the twins: servers fall back to gzip
    brotli = None

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import font_subset  # noqa: E402

ICONS = [(32, "icon-32.png", ""), (180, "icon-180.png", ""), (192, "icon-192.png", ""),
         (512, "icon-512.png", ""), (512, "icon-512-maskable.png", "maskable")]
COMPRESSED = (".html", ".js", ".wasm", ".ttf", ".json", ".webmanifest", ".txt", ".css")


def recompress_png(path):
    """The painter writes stored (uncompressed) PNGs; icons travel deflated."""
    with open(path, "rb") as f:
        data = f.read()
    pos, chunks, idat = 8, [], b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IDAT":
            idat += body
        else:
            chunks.append((kind, body))
        pos += 12 + length

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    out = data[:8]
    for kind, body in chunks:
        if kind == b"IEND":
            out += chunk(b"IDAT", zlib.compress(zlib.decompress(idat), 9))
        out += chunk(kind, body)
    with open(path, "wb") as f:
        f.write(out)


def digest(paths):
    h = hashlib.sha256()
    for p in paths:
        with open(p, "rb") as f:
            h.update(os.path.basename(p).encode() + b"\0" + f.read())
    return h.hexdigest()[:12]


def fill(template, values):
    for k, v in values.items():
        template = template.replace("{{%s}}" % k, v)
    return template


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--page", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--icons", required=True)
    ap.add_argument("--font", action="append", required=True)
    ap.add_argument("--texts", nargs="+", required=True)
    a = ap.parse_args()

    stage = a.out + ".new"
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(os.path.join(stage, "icons"))

    # the font, cut to the game's characters (stops the build on a missing one)
    fonts_dir = os.path.join(stage, "fonts.tmp")
    font_subset.main([fonts_dir] + a.font + ["--texts"] + a.texts)

    for size, name, kind in ICONS:
        out = os.path.join(stage, "icons", name)
        subprocess.run(["node", a.icons, str(size), out] + ([kind] if kind else []), check=True)
        recompress_png(out)

    build_inputs = [a.game + ".js", a.game + ".wasm", os.path.join(a.page, "shell.js"),
                    os.path.join(a.page, "index.html"), os.path.join(a.page, "sw.js"),
                    os.path.join(a.page, "audio-worklet.js")]
    build_inputs += [os.path.join(fonts_dir, f) for f in sorted(os.listdir(fonts_dir))]
    build = digest(build_inputs)
    vdir = os.path.join(stage, "v", build)
    os.makedirs(os.path.join(vdir, "fonts"))
    shutil.copy(a.game + ".js", os.path.join(vdir, "planet-idle.js"))
    shutil.copy(a.game + ".wasm", os.path.join(vdir, "planet-idle.wasm"))
    shutil.copy(os.path.join(a.page, "audio-worklet.js"), os.path.join(vdir, "audio-worklet.js"))
    for f in os.listdir(fonts_dir):
        shutil.copy(os.path.join(fonts_dir, f), os.path.join(vdir, "fonts", f))
    shutil.rmtree(fonts_dir)

    sizes = {"wasm": os.path.getsize(os.path.join(vdir, "planet-idle.wasm")),
             "regular": os.path.getsize(os.path.join(vdir, "fonts", "NanumGothic.ttf")),
             "bold": os.path.getsize(os.path.join(vdir, "fonts", "NanumGothicBold.ttf"))}
    values = {"BUILD": "v/" + build, "SIZES": json.dumps(sizes)}
    with open(os.path.join(a.page, "shell.js"), encoding="utf-8") as f:
        shell = fill(f.read(), values)
    with open(os.path.join(vdir, "shell.js"), "w", encoding="utf-8") as f:
        f.write(shell)
    with open(os.path.join(a.page, "index.html"), encoding="utf-8") as f:
        index = fill(f.read(), values)
    with open(os.path.join(stage, "index.html"), "w", encoding="utf-8") as f:
        f.write(index)
    shutil.copy(os.path.join(a.page, "manifest.webmanifest"), os.path.join(stage, "manifest.webmanifest"))

    # everything the game needs to start offline
    cached = ["./", "index.html", "manifest.webmanifest"]
    for root, _, files in os.walk(stage):
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(root, name), stage).replace(os.sep, "/")
            if rel.startswith("v/") or rel.startswith("icons/"):
                cached.append(rel)
    with open(os.path.join(a.page, "sw.js"), encoding="utf-8") as f:
        sw = fill(f.read(), {"BUILD": build, "FILES": json.dumps(sorted(set(cached)))})
    with open(os.path.join(stage, "sw.js"), "w", encoding="utf-8") as f:
        f.write(sw)

    report = {"build": build, "files": {}}
    for root, _, files in os.walk(stage):
        for name in sorted(files):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, stage).replace(os.sep, "/")
            with open(path, "rb") as f:
                raw = f.read()
            entry = {"raw": len(raw)}
            if name.endswith(COMPRESSED):
                packed = gzip.compress(raw, 9, mtime=0)
                with open(path + ".gz", "wb") as f:
                    f.write(packed)
                entry["gzip"] = len(packed)
                if brotli is not None:
                    packed = brotli.compress(raw, quality=11)
                    with open(path + ".br", "wb") as f:
                        f.write(packed)
                    entry["br"] = len(packed)
            else:
                entry["gzip"] = len(raw)
            report["files"][rel] = entry
    with open(os.path.join(stage, "sizes.json"), "w", encoding="utf-8") as f:
        json.dump(report, f, indent=1, sort_keys=True)

    # the new site replaces the old one whole
    old = a.out + ".old"
    shutil.rmtree(old, ignore_errors=True)
    if os.path.exists(a.out):
        os.rename(a.out, old)
    os.rename(stage, a.out)
    shutil.rmtree(old, ignore_errors=True)
    first = sum(e["gzip"] for r, e in report["files"].items()
                if r in ("index.html", "manifest.webmanifest") or r.startswith("v/"))
    first_br = sum(e.get("br", e["gzip"]) for r, e in report["files"].items()
                   if r in ("index.html", "manifest.webmanifest") or r.startswith("v/"))
    print("make_site.py: build %s, first download %.2f MB with gzip, %.2f MB with brotli%s"
          % (build, first / 1e6, first_br / 1e6, "" if brotli else " (no brotli module: no .br twins)"))


if __name__ == "__main__":
    main()
