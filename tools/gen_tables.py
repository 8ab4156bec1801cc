#!/usr/bin/env python3
"""Writes the five built-in balance tables of Planet Idle into data/.

First cut: simple closed-form curves, refined later with --simulate.
"""
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def fmt_float(v):
    s = f"{v:.4f}".rstrip("0").rstrip(".")
    return s if s else "0"


def write_table(name, row, fields, rows):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<UnitSet>", "<Unit>"]
    for r in rows:
        cells = "".join(f"<{f}>{v}</{f}>" for f, v in zip(fields, r))
        lines.append(f"<{row}>{cells}</{row}>")
    lines += ["</Unit>", "</UnitSet>", ""]
    with open(os.path.join(ROOT, "data", f"xml_{name}.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


def main():
    n = 1001
    inc = [round(5 + L + 335 * (math.exp(0.008 * L) - 1)) for L in range(n)]
    pg = [0] + [round(30 * 1.012 ** L) for L in range(1, n)]
    rows, tot = [], 0
    for L in range(n):
        tot += pg[L]
        rows.append((inc[L], 0 if L == 0 else inc[L] - inc[L - 1], fmt_float(50 + 10 * L),
                     fmt_float(min(100.0, 0.1 * L)), tot, pg[L]))
    write_table("reinforce", "reinforce", ("increase", "_increase", "probability", "percent", "gold", "pgold"), rows)
    write_table("dimention", "dimention", ("percent", "gold"),
                [(fmt_float(10 * D), 0 if D == 0 else round(1e4 * 1.08 ** D)) for D in range(151)])
    write_table("boss", "boss", ("hp",), [(round(20000 * 1.45 ** b),) for b in range(30)])
    write_table("pat", "pat", ("pat1", "pat2", "pat3", "skin", "stone"),
                [(fmt_float(2 * L), fmt_float(0.05 * L), fmt_float(L), round(100 * 1.01 ** L), 1 + L // 10)
                 for L in range(1002)])
    mon = []
    for s in range(1001):
        wall = 8 if s % 100 == 99 or s == 1000 else 1
        mon.append((round(1e6 * 1.012 ** s * wall), round(10 * 1.008 ** s * wall)))
    write_table("monster", "monster", ("hp", "skin"), mon)


if __name__ == "__main__":
    main()
