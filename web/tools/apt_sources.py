#!/usr/bin/env python3
"""Writes a private apt source list whose deb-src lines copy this machine's own deb
lines (one-line and deb822 files alike), so that Debian's source packages can be
fetched without touching the machine's apt configuration.

usage: apt_sources.py OUTPUT_FILE
"""
import glob
import os
import sys


def one_line_entries(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line.startswith("deb "):
                yield "deb-src " + line[4:]


def deb822_entries(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for stanza in text.split("\n\n"):
        fields = {}
        key = None
        for raw in stanza.splitlines():
            if raw.startswith("#"):
                continue
            if raw[:1] in (" ", "\t") and key:
                fields[key] += "\n" + raw.strip()
                continue
            if ":" not in raw:
                continue
            key, value = raw.split(":", 1)
            key = key.strip().lower()
            fields[key] = value.strip()
        if "deb" not in fields.get("types", "").split():
            continue
        if fields.get("enabled", "yes").lower() == "no":
            continue
        options = []
        signed = fields.get("signed-by", "")
        # a key given inline cannot travel in a one-line entry; the machine's
        # trusted keys then vouch for the archive
        if signed and "\n" not in signed and " " not in signed:
            options.append("signed-by=" + signed)
        for name in ("architectures", "trusted"):
            if name in fields:
                options.append(name.replace("architectures", "arch") + "=" + ",".join(fields[name].split()))
        opt = " [" + " ".join(options) + "]" if options else ""
        components = " ".join(fields.get("components", "").split())
        for uri in fields.get("uris", "").split():
            for suite in fields.get("suites", "").split():
                yield ("deb-src%s %s %s %s" % (opt, uri, suite, components)).rstrip()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    entries = []
    if os.path.exists("/etc/apt/sources.list"):
        entries += one_line_entries("/etc/apt/sources.list")
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        entries += one_line_entries(path)
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        entries += deb822_entries(path)
    seen = []
    for e in entries:
        if e not in seen:
            seen.append(e)
    if not seen:
        sys.exit("apt_sources.py: this machine has no deb lines to copy")
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write("\n".join(seen) + "\n")


if __name__ == "__main__":
    main()
