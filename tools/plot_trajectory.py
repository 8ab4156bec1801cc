#!/usr/bin/python3
"""Plots of a trajectory that `planet-idle --simulate --csv FILE` wrote.

Draws three pictures against play time (hours, log scale):

  gold      the gold, leather and stones in hand (log scale);
  damage    the expected hit in the field and boss room, and on a stage monster
            (log scale);
  progress  the bosses beaten and the stage reached, with the milestones marked.

    /usr/bin/python3 tools/plot_trajectory.py trajectory.csv --out docs/images/sim
    tools/plots.sh            # runs the simulator to the ending and draws these

It uses Debian's python3-matplotlib (apt-get install python3-matplotlib). The
rendering is fixed (Agg backend, no dates in the files), so the same CSV gives the
same pictures.
"""

import argparse
import csv
import math
import os
import sys

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    sys.exit("plot_trajectory.py: matplotlib is missing; install Debian's python3-matplotlib "
             "(apt-get install --no-install-recommends python3-matplotlib) and run it with /usr/bin/python3")

# columns the simulator writes; a file without them is not one of its trajectories
NEEDED = ("seconds", "gold", "skin", "stone", "expected_hit", "stage_hit", "bosses", "stage")
# the last stage of the ladder as the record counts it, and the ending's count
LAST_STAGE = 1000
CLEARED = 1001


def number(text, line, name):
    try:
        v = float(text)
    except ValueError:
        sys.exit(f"plot_trajectory.py: line {line}: {name} is not a number: {text!r}")
    if math.isnan(v) or math.isinf(v):
        sys.exit(f"plot_trajectory.py: line {line}: {name} is not a finite number: {text!r}")
    return v


def read(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    if not rows:
        sys.exit(f"plot_trajectory.py: {path} holds no samples")
    missing = [c for c in NEEDED if c not in rows[0]]
    if missing:
        sys.exit(f"plot_trajectory.py: {path} lacks the columns {', '.join(missing)}")
    out = {c: [] for c in NEEDED}
    for i, r in enumerate(rows, start=2):
        for c in NEEDED:
            out[c].append(number(r[c], i, c))
    return out


def hours(t):
    # the first minute would sit at minus infinity on a log axis
    return [max(s, 60.0) / 3600.0 for s in t["seconds"]]


def positive(values):
    # a log axis shows no zero: an empty purse is drawn as missing
    return [v if v > 0 else float("nan") for v in values]


def style(ax, ylabel, log_y):
    ax.set_xscale("log")
    if log_y:
        ax.set_yscale("log")
    ax.set_xlabel("play time (hours, log scale)")
    ax.set_ylabel(ylabel)
    ax.grid(True, which="major", alpha=0.4)
    ax.grid(True, which="minor", alpha=0.12)


def ending_hour(t):
    for s, st, b in zip(t["seconds"], t["stage"], t["bosses"]):
        if b >= 30 and st >= CLEARED:
            return s / 3600.0
    return None


def mark_ending(ax, t):
    h = ending_hour(t)
    if h is not None:
        ax.axvline(h, color="black", linestyle=":", linewidth=1)
        ax.annotate(f"ending {h:.0f} h", (h, 0.02), xycoords=("data", "axes fraction"), rotation=90,
                    ha="right", va="bottom", fontsize=8)


def save(fig, path):
    # no creation date or program version in the file, so that it changes only with the data
    meta = {"Software": None}
    if path.endswith(".svg"):
        meta = {"Date": None, "Creator": None}
        plt.rcParams["svg.hashsalt"] = "planet-idle"
    fig.savefig(path, metadata=meta)


def figure():
    return plt.subplots(figsize=(8, 4.5), dpi=100)


def finish(fig, ax, t, path, title, legend=()):
    """Marks the ending, titles and keys the picture, writes it and lets it go."""
    mark_ending(ax, t)
    ax.set_title(title)
    ax.legend(*legend, loc="upper left", fontsize=8)
    fig.tight_layout()
    save(fig, path)
    plt.close(fig)


def plot_lines(t, path, heading, ylabel, series):
    """Columns of the trajectory against time on a log scale: (column, label, colour)."""
    fig, ax = figure()
    x = hours(t)
    for column, label, color in series:
        ax.plot(x, positive(t[column]), label=label, color=color, linewidth=1)
    style(ax, ylabel, True)
    finish(fig, ax, t, path, heading)


def plot_gold(t, path, title):
    plot_lines(t, path, f"{title}: gold, leather and stones in hand", "in hand (log scale)",
               [("gold", "gold", "#c9a400"), ("skin", "leather", "#8b5a2b"), ("stone", "stones", "#4a6fa5")])


def plot_damage(t, path, title):
    plot_lines(t, path, f"{title}: damage", "expected damage of a hit (log scale)",
               [("expected_hit", "field and boss room", "#c0392b"),
                ("stage_hit", "stage monster (pets, relics)", "#27ae60")])


def plot_progress(t, path, title):
    fig, ax = figure()
    x = hours(t)
    ax.plot(x, t["bosses"], label="bosses beaten", color="#8e44ad", linewidth=1.2)
    ax.set_ylim(0, 31)
    style(ax, "bosses beaten", False)
    right = ax.twinx()
    # the stage reached, shown 1..1001; before the stage opens there is none
    shown = [min(st, LAST_STAGE) + 1 if b >= 30 else float("nan") for st, b in zip(t["stage"], t["bosses"])]
    right.plot(x, shown, label="stage reached", color="#2c7fb8", linewidth=0.8)
    right.set_ylim(0, 1050)
    right.set_ylabel("stage reached (rebirths start again at 1)")
    # one key for the lines of both axes
    lines = ax.get_legend_handles_labels()
    more = right.get_legend_handles_labels()
    finish(fig, ax, t, path, f"{title}: progress", (lines[0] + more[0], lines[1] + more[1]))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("csv", help="the trajectory the simulator wrote")
    ap.add_argument("--out", default="trajectory", help="path prefix of the pictures (PREFIX-gold.png ...)")
    ap.add_argument("--format", choices=("png", "svg"), default="png")
    ap.add_argument("--title", default="built-in tables, seed 1")
    a = ap.parse_args()
    t = read(a.csv)
    folder = os.path.dirname(a.out)
    if folder:
        os.makedirs(folder, exist_ok=True)
    written = []
    for name, draw in (("gold", plot_gold), ("damage", plot_damage), ("progress", plot_progress)):
        path = f"{a.out}-{name}.{a.format}"
        draw(t, path, a.title)
        written.append(path)
    print("\n".join(written))


if __name__ == "__main__":
    main()
