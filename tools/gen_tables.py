#!/usr/bin/env python3
"""Writes the five built-in balance tables of Planet Idle into data/, and
simulates the pacing they give.

    python3 tools/gen_tables.py              # write data/xml_*.xml
    python3 tools/gen_tables.py --check      # fail if data/ differs from the curves, or if
                                             # the game's bot, playing the tables, misses
                                             # a pacing window (about 3 min)
    python3 tools/gen_tables.py --simulate   # print the pacing of a greedy player

Standard library only. The output is a pure function of the constants below.
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INT32_MAX = 2**31 - 1
INT64_MAX = 2**63 - 1

# ---------------------------------------------------------------------------
# Curves
# ---------------------------------------------------------------------------

# Upgrade table: levels 0..1000, one table for attack, crit damage and crit
# chance. Crit chance climbs 0.1 per level, so level 1000 is exactly 100 %.
REIN_ROWS = 1001
# increase(L) follows INC_BASE * (1 + L / INC_POW_L) ** INC_POW * exp(INC_RATE * L),
# gaining at least 1 per level. Kept below about 1e6 so that the crit
# bonus of the top rows (100.5 x a normal hit with all achievements) stays
# under the 32-bit clamp.
INC_BASE = 5.0
INC_POW = 2.96
INC_POW_L = 35.5
INC_RATE = 0.002
PRO_BASE = 50.0       # crit damage bonus at level 0, percent
PRO_STEP = 10.0       # "+10%" per level
PER_BASE = 0.0        # crit chance at level 0, percent
PER_STEP = 0.1        # "+0.1%" per level
# pgold(L) = PG_BASE * (1 + L / PG_POW_L) ** PG_POW * exp(PG_RATE * L): a power
# law that dominates the first hundred levels, then a steady geometric climb.
PG_BASE = 80.0
PG_POW = 1.3
PG_POW_L = 2.0
PG_RATE = 0.0048

# Dimension table: levels 0..DIM_ROWS-1, percent = 10 * level.
DIM_ROWS = 121
# Same shape as the upgrade prices: gold(D) = DIM_BASE * (1 + D) ** DIM_POW * exp(DIM_RATE * D).
DIM_BASE = 1500.0
DIM_POW = 2.5
DIM_RATE = 0.02

# Boss table: thirty bosses, placed on a power curve of play time from a few
# minutes (boss 0) to BOSS_T29 (boss 29).
BOSS_ROWS = 30
BOSS_T0 = 180.0
BOSS_T29 = 40 * 3600.0
BOSS_TIME_POW = 2.5
BOSS_MIN_STEP = 1.1

# Pet table: levels 0..1001, so that all six looks (bands up to level 1001) show.
PAT_ROWS = 1002
PAT1_STEP = 2.0       # pet 1 attack bonus, percent per level
PAT2_STEP = 0.05      # pet 2 opening strike, percent of full health per level
PAT3_STEP = 1.0       # pet 3 leather bonus, percent per level
PAT_SKIN0 = 50.0      # leather price of pet 1 at level 0
PAT_SKIN_RATE = 0.007  # the same rate as the stages' leather, so pet 1 follows the ladder
PAT_STONE_EVERY = 10  # stone price rises by one every this many levels

# Stage monsters: stages 0..1000.
# Ten blocks of a hundred stages, each ending in a wall (stages 100, 200, ...
# 1000 as shown), then the last monster (1001). Block b is meant to be done
# at STAGE_T0 + (STAGE_T1 - STAGE_T0) * ((b + 1) / 10) ** STAGE_TIME_POW; its
# ninety-nine ordinary stages take the first STAGE_OPEN share of the block's
# time, the wall the rest. A monster has the hit points of MON_HITS (walls
# MON_WALL_HITS, the last MON_LAST_HITS) stage hits of the player meant to
# meet it, so the ladder follows the upgrade and pet economy.
MON_ROWS = 1001
STAGE_T0 = BOSS_T29
STAGE_T1 = 360 * 3600.0
STAGE_TIME_POW = 1.3
STAGE_OPEN = 0.6
STAGE_LAST_T = 420 * 3600.0
MON_FIRST_HITS = 10   # the very first monster falls in half a second
MON_HITS = 200
MON_WALL_HITS = 300
MON_LAST_HITS = 260
MON_LAST_OVER_WALL = 1.25
MON_SKIN0 = 10.0      # leather of stage 0
MON_SKIN_RATE = 0.007  # leather grows by this rate per stage
MON_WALL_SKIN = 10.0   # a wall pays ten stages' worth


def nice(v, digits=3):
    """Rounds a big number to a few significant digits, so tables read well."""
    if v < 10**digits:
        return int(round(v))
    e = int(math.floor(math.log10(v))) - (digits - 1)
    return int(round(v / 10**e)) * 10**e


def nice_step(v, digits=3):
    """The next number above v that nice() could give."""
    if v < 10**digits:
        return v + 1
    e = int(math.floor(math.log10(v))) - (digits - 1)
    return (v // 10**e + 1) * 10**e


def fmt_float(v):
    s = f"{v:.4f}".rstrip("0").rstrip(".")
    return s if s and s != "-0" else "0"


def reinforce_rows():
    def f(L):
        return INC_BASE * (1 + L / INC_POW_L) ** INC_POW * math.exp(INC_RATE * L)

    # the curve is convex, so rounding its steps keeps every gain at least the
    # one before: the "+N" on the attack button never shrinks
    inc = [round(f(0))]
    for L in range(1, REIN_ROWS):
        inc.append(inc[-1] + max(1, round(f(L) - f(L - 1))))
    pgold = [0]
    for L in range(1, REIN_ROWS):
        pgold.append(nice(PG_BASE * (1 + L / PG_POW_L) ** PG_POW * math.exp(PG_RATE * L)))
    rows, total = [], 0
    for L in range(REIN_ROWS):
        total += pgold[L]
        rows.append({
            "increase": inc[L],
            "_increase": 0 if L == 0 else inc[L] - inc[L - 1],
            "probability": round(PRO_BASE + PRO_STEP * L, 4),
            "percent": min(100.0, round(PER_BASE + PER_STEP * L, 4)),
            # no logic reads this column; it carries the gold spent to reach the level
            "gold": total,
            "pgold": pgold[L],
        })
    return rows


def dimention_rows():
    rows = []
    for D in range(DIM_ROWS):
        if D == 0:
            price = 0
        else:
            price = nice(DIM_BASE * (1 + D) ** DIM_POW * math.exp(DIM_RATE * D))
        rows.append({"percent": 10.0 * D, "gold": price})
    return rows


def boss_target_time(n):
    """Seconds of play at which the greedy player should first beat boss n."""
    return BOSS_T0 + (BOSS_T29 - BOSS_T0) * (n / (BOSS_ROWS - 1)) ** BOSS_TIME_POW


def boss_rows():
    """A boss has the hit points that a full fight of hold fire deals at the
    moment of play it is meant for, so the curve follows the upgrade economy."""
    times = [boss_target_time(n) for n in range(BOSS_ROWS)]
    hits = field_curve(times)
    rows, last = [], 0
    for n in range(BOSS_ROWS):
        # each boss is a clear step above the one before, even where the
        # economy has not moved between their times
        hp = max(nice(BOSS_SHOTS * hits[n]), nice(BOSS_MIN_STEP * last))
        rows.append({"hp": hp})
        last = hp
    return rows


def pat_rows():
    rows = []
    for L in range(PAT_ROWS):
        rows.append({
            "pat1": round(PAT1_STEP * L, 4),
            "pat2": round(PAT2_STEP * L, 4),
            "pat3": round(PAT3_STEP * L, 4),
            "skin": nice(PAT_SKIN0 * math.exp(PAT_SKIN_RATE * L)),
            "stone": 1 + L // PAT_STONE_EVERY,
        })
    return rows


def is_wall(s):
    return s % 100 == 99 or s == MON_ROWS - 1


def monster_skin(s):
    skin = MON_SKIN0 * math.exp(MON_SKIN_RATE * s)
    return nice(skin * MON_WALL_SKIN if is_wall(s) else skin)


def stage_target_time(s):
    """Seconds of play at which the player should first beat stage s."""
    if s >= MON_ROWS - 1:
        return STAGE_LAST_T
    block, i = divmod(s, 100)
    end = STAGE_T0 + (STAGE_T1 - STAGE_T0) * ((block + 1) / 10) ** STAGE_TIME_POW
    start = STAGE_T0 + (STAGE_T1 - STAGE_T0) * (block / 10) ** STAGE_TIME_POW
    if i == 99:
        return end
    return start + STAGE_OPEN * (end - start) * (i + 1) / 99


def monster_rows():
    return [{"hp": hp, "skin": monster_skin(s)} for s, hp in enumerate(stage_curve())]


TABLES = [
    # file name, row element, fields in order, float fields, row builder
    ("reinforce", "reinforce", ("increase", "_increase", "probability", "percent", "gold", "pgold"),
     {"probability", "percent"}, reinforce_rows),
    ("dimention", "dimention", ("percent", "gold"), {"percent"}, dimention_rows),
    ("boss", "boss", ("hp",), set(), boss_rows),
    ("pat", "pat", ("pat1", "pat2", "pat3", "skin", "stone"), {"pat1", "pat2", "pat3"}, pat_rows),
    ("monster", "monster", ("hp", "skin"), set(), monster_rows),
]


def render(row_name, fields, floats, rows):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<UnitSet>", "<Unit>"]
    for r in rows:
        cells = []
        for f in fields:
            v = r[f]
            text = fmt_float(v) if f in floats else str(int(v))
            cells.append(f"<{f}>{text}</{f}>")
        lines.append(f"<{row_name}>{''.join(cells)}</{row_name}>")
    lines += ["</Unit>", "</UnitSet>", ""]
    return "\n".join(lines)


def validate(name, fields, floats, rows):
    problems = []
    for i, r in enumerate(rows):
        for f in fields:
            v = r[f]
            if f not in floats and not (0 <= v <= INT64_MAX // 8):
                problems.append(f"{name} row {i} {f}={v} leaves the int64 margin")
            if v < 0:
                problems.append(f"{name} row {i} {f}={v} is negative")
    if name == "reinforce":
        for i, r in enumerate(rows):
            if r["percent"] > 100:
                problems.append(f"reinforce row {i}: crit chance {r['percent']} above 100")
            # the crit bonus of a planet or boss hit is clamped to 32 bits
            normal = r["increase"] * 3 * ATTACK_BONUS
            if r["probability"] * 0.01 * normal > INT32_MAX:
                problems.append(f"reinforce row {i}: crit bonus passes the 32-bit clamp")
            if i and r["_increase"] != r["increase"] - rows[i - 1]["increase"]:
                problems.append(f"reinforce row {i}: _increase is not the gain")
    if name == "pat":
        for i, r in enumerate(rows):
            if r["pat2"] >= 100:
                problems.append(f"pat row {i}: opening strike of {r['pat2']} % or more")
    return problems


def all_tables():
    return {name: (row, fields, floats, build()) for name, row, fields, floats, build in TABLES}


def write_tables(check_only=False, pacing=True):
    tables = all_tables()
    problems, stale = [], []
    texts = {}
    for name, (row, fields, floats, rows) in tables.items():
        problems += validate(name, fields, floats, rows)
        text = render(row, fields, floats, rows)
        texts[name] = text
        if ')PIXML"' in text:
            problems.append(f"{name}: contains the raw-string terminator")
        path = os.path.join(ROOT, "data", f"xml_{name}.xml")
        if check_only:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    for p in problems:
        print("problem:", p, file=sys.stderr)
    for p in stale:
        print("stale:", p, file=sys.stderr)
    if problems or stale:
        return 1
    if check_only and pacing:
        return check_pacing(texts)
    return 0


# ---------------------------------------------------------------------------
# Pacing on the game's own rules
# ---------------------------------------------------------------------------
def find_game():
    """The built game: $PI_GAME, or build/planet-idle, built there when missing."""
    given = os.environ.get("PI_GAME")
    if given:
        if not os.access(given, os.X_OK):
            sys.exit(f"gen_tables.py: PI_GAME={given} is not an executable")
        return given
    build = os.path.join(ROOT, "build")
    game = os.path.join(build, "planet-idle")
    if os.access(game, os.X_OK):
        return game
    print("gen_tables.py: building the game to play the tables (build/planet-idle)", file=sys.stderr)
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "planet-idle", "-j", str(os.cpu_count() or 2)],
                   check=True)
    return game


def check_pacing(texts):
    """Plays the tables it would write (as documents-folder tables of a scratch data
    folder) with the game's bot to the ending, and fails naming each milestone that
    left its window (the first boss within minutes, the thirtieth within tens of
    hours, the ending within hundreds)."""
    game = find_game()
    with tempfile.TemporaryDirectory(prefix="pi-tables-") as folder:
        for name, text in texts.items():
            with open(os.path.join(folder, f"xml_{name}.xml"), "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
        print(f"gen_tables.py: the bot plays these tables to the ending ({game} --simulate --check-windows)",
              file=sys.stderr)
        run = subprocess.run([game, "--simulate", "--check-windows", "--data-dir", folder],
                             capture_output=True, text=True)
    sys.stdout.write(run.stdout)
    left = [line for line in run.stderr.splitlines() if "pacing window left" in line]
    for line in left:
        print("pacing:", line.split("pacing window left: ", 1)[1], file=sys.stderr)
    if run.returncode != 0 and not left:
        sys.stderr.write(run.stderr)
        print(f"gen_tables.py: the simulator stopped with exit code {run.returncode}", file=sys.stderr)
    return 0 if run.returncode == 0 else 1


# ---------------------------------------------------------------------------
# Simulation
# ---------------------------------------------------------------------------
# Scene values the pacing rests on (the planet-field scene owns them).
PLANETS = [  # hit points, base gold, flight speed (world units / s)
    (40, 2, 1.2),
    (600, 25, 1.0),
    (6000, 200, 0.9),
    (50000, 1500, 0.8),
    (400000, 10000, 0.7),
]
FLIGHT = 14.0          # world units from a spawn point to the home planet
SPAWN_EVERY = 0.5      # one planet every 0.5 s
UNLOCK = (5, 3, 3, 3)  # kills of kind k spent on one planet of kind k+1
GOLD_BONUS = 7
ATTACK_BONUS = 7
SHOTS_PER_S = 20.0     # hold fire: one shot per 0.05 s
# A shot flies at one spawn point and pierces the planets on its lane, so a
# given planet in flight takes about one shot in seven.
HIT_SHARE = 0.15
BOSS_SHOTS = 600       # 30 s of hold fire
BOSS_FIGHT_S = 30.0
BOSS_OVERHEAD_S = 15.0  # loading both ways, the 5 s sink, the clear panel
BOSS_LOCK_S = 60.0
ACH_EVERY_H = 8.0      # assumed: one achievement per this many hours of play, up to 20
AURA_KILLS = (10000, 5000, 2000, 1000, 500)  # assumed lifetime kills of kind K for aura K
AURA = ((0.14, 2), (0.14, 3), (0.14, 4), (0.14, 5), (0.24, 7))
RELIC_POWER = tuple(10 * i for i in range(1, 11))  # assumed, percent
REIN_GOLD = 10_000_000  # assumed rebirth price (the stage scene's ReinGold)
STAGE_REGEN = 0.15      # share of full health regained every 3 s
STAGE_WALL_S = 60.0     # a monster that needs longer than this sends the player away
FIELD_BREAK_S = 1800.0  # time spent farming gold when the stage is stuck
SIM_HOURS = 1000.0
INCOME_WEIGHT = 2.0     # the greedy player's weight of ln(gold/s) against ln(mean hit)
STAGE_MIN_KILL_S = 0.1  # a shot's flight and the next monster's arrival


def _gammp(a, x):
    """Regularised lower incomplete gamma P(a, x), a > 0."""
    if x <= 0:
        return 0.0
    if a > 300:
        # Wilson-Hilferty: the sum of the Poisson tail is smooth at this size
        z = ((x / a) ** (1 / 3) - (1 - 1 / (9 * a))) / math.sqrt(1 / (9 * a))
        return 0.5 * math.erfc(-z / math.sqrt(2))
    gln = math.lgamma(a)
    if x < a + 1:
        ap, s, d = a, 1.0 / a, 1.0 / a
        for _ in range(1000):
            ap += 1
            d *= x / ap
            s += d
            if abs(d) < abs(s) * 1e-12:
                break
        return s * math.exp(-x + a * math.log(x) - gln)
    b = x + 1 - a
    c, d = 1e300, 1 / b
    h = d
    for i in range(1, 1000):
        an = -i * (i - a)
        b += 2
        d = an * d + b
        d = 1e-300 if abs(d) < 1e-300 else d
        c = b + an / c
        c = 1e-300 if abs(c) < 1e-300 else c
        d = 1 / d
        h *= d * c
        if abs(d * c - 1) < 1e-12:
            break
    return 1 - math.exp(-x + a * math.log(x) - gln) * h


_tail_cache = {}


def kill_chance(kind, hits_needed, hit_rate):
    """Chance that a planet of the kind takes hits_needed hits before it lands."""
    if hits_needed <= 0:
        return 1.0
    key = (kind, hits_needed, hit_rate)
    v = _tail_cache.get(key)
    if v is None:
        lam = hit_rate * FLIGHT / PLANETS[kind][2]
        v = _gammp(hits_needed, lam)
        _tail_cache[key] = v
    return v


def crit_share(percent):
    # rolls are 1..100 and a hit is critical when the chance is at least the roll
    if percent >= 100:
        return 1.0
    if percent <= 0:
        return 0.0
    return math.floor(percent) / 100.0


def aura_factor(aura):
    if aura <= 0:
        return 1.0
    chance, mult = AURA[aura - 1]
    return 1 + chance * (mult - 1)


def field_hit(rein, inc, pro, per, ach, aura):
    """Mean damage of one hit on a planet or a boss."""
    base = rein[inc]["increase"]
    normal = (base + min(INT32_MAX, math.ceil(ach * 10 * 0.01 * base))) * ATTACK_BONUS
    crit = normal + min(INT32_MAX, math.ceil(rein[pro]["probability"] * 0.01 * normal))
    c = crit_share(rein[per]["percent"])
    return (1 - c) * normal + c * crit * aura_factor(aura)


def field_income(mean_hit, dim_percent, hit_rate):
    """Gold per second and kills per second of each kind, in steady state."""
    p = [kill_chance(k, math.ceil(hp / mean_hit), hit_rate) for k, (hp, _, _) in enumerate(PLANETS)]
    chain, share = [1.0], 1.0
    for k in range(4):
        share *= p[k] / UNLOCK[k]
        chain.append(share)
    first = (1.0 / SPAWN_EVERY) / sum(chain)
    kills = [first * chain[k] * p[k] for k in range(5)]
    x = dim_percent * 0.01
    gold = sum(kills[k] * (g + math.ceil(x * g)) * GOLD_BONUS for k, (_, g, _) in enumerate(PLANETS))
    return gold, kills


def hms(t):
    if t is None:
        return "-"
    h = int(t // 3600)
    m = int((t % 3600) // 60)
    return f"{h}h{m:02d}" if h < 100 else f"{t / 3600:.0f}h"


def sci(v):
    return f"{v:.3g}"


class Player:
    """A player who holds fire all the time and spends greedily on the upgrade
    or the dimension level that buys the most (damage x income) per gold."""

    def __init__(self, args, tables):
        self.args = args
        self.rein = tables["reinforce"][3]
        self.dimt = tables["dimention"][3]
        self.boss_hp = [r["hp"] for r in tables["boss"][3]]
        self.pat = tables["pat"][3]
        self.mon = tables["monster"][3]
        self.hit_rate = args.shots * args.hit_share
        self.t = 0.0
        self.gold = 0.0
        self.lv = {"inc": 0, "pro": 0, "per": 0}
        self.dim = 0
        self.boss = 0
        self.lock = 0.0
        self.kills = [0.0] * 5
        self.spent = {"inc": 0, "pro": 0, "per": 0, "dim": 0, "rein": 0}
        self.log_boss = []
        self.log_dim = {}
        self.log_lv = {}
        self.field_time = 0.0
        self.earned = 0.0
        self.snapshots = []
        self.snap_at = ([60 * m for m in (1, 3, 10, 30)]
                        + [3600 * h for h in (1, 2, 3, 5, 10, 20, 40, 100, 200, 400, 700, 1000, 1500, 2000)])

    # -- state --------------------------------------------------------------
    def ach(self):
        return min(20, int(self.t / (self.args.ach_hours * 3600)))

    def aura(self):
        if self.args.no_aura:
            return 0
        # the strongest aura unlocked so far is the one worn
        unlocked = [k + 1 for k in range(5) if self.kills[k] >= AURA_KILLS[k] * self.args.aura_kills]
        return max(unlocked, key=aura_factor, default=0)

    def mean_hit(self, inc=None, pro=None, per=None):
        return field_hit(self.rein, self.lv["inc"] if inc is None else inc,
                         self.lv["pro"] if pro is None else pro,
                         self.lv["per"] if per is None else per, self.ach(), self.aura())

    def income(self, mean_hit=None, dim=None):
        d = self.dim if dim is None else dim
        return field_income(self.mean_hit() if mean_hit is None else mean_hit,
                            self.dimt[d]["percent"], self.hit_rate)

    def value(self, mh, gold_s):
        # income counts double: every later purchase comes sooner with it
        return math.log(mh) + INCOME_WEIGHT * math.log(max(gold_s, 1e-9))

    # -- choice ---------------------------------------------------------------
    def best_buy(self):
        """(kind, price) of the next purchase, bundles of up to ten levels
        weighed as one so that crit-chance steps below 1 % are not ignored."""
        mh = self.mean_hit()
        g, _ = self.income(mh)
        now = self.value(mh, g)
        best, best_ratio = None, 0.0
        top = len(self.rein) - 1
        for kind in ("inc", "pro", "per"):
            L = self.lv[kind]
            cost = 0
            for k in range(1, 11):
                if L + k > top:
                    break
                cost += self.rein[L + k]["pgold"]
                lv = dict(self.lv)
                lv[kind] = L + k
                mh2 = field_hit(self.rein, lv["inc"], lv["pro"], lv["per"], self.ach(), self.aura())
                g2, _ = self.income(mh2)
                ratio = (self.value(mh2, g2) - now) / max(cost, 1)
                if ratio > best_ratio:
                    best, best_ratio = (kind, self.rein[L + 1]["pgold"]), ratio
        if self.dim + 1 < len(self.dimt):
            g2, _ = self.income(mh, self.dim + 1)
            price = self.dimt[self.dim + 1]["gold"]
            ratio = (self.value(mh, g2) - now) / max(price, 1)
            if ratio > best_ratio:
                best, best_ratio = ("dim", price), ratio
        return best

    def buy(self, kind, price):
        self.gold -= price
        self.spent[kind] += price
        if kind == "dim":
            self.dim += 1
            self.log_dim[self.dim] = self.t
        else:
            self.lv[kind] += 1
            self.log_lv[(kind, self.lv[kind])] = self.t

    def snapshot(self):
        g, kills = self.income()
        self.snapshots.append((self.t, dict(self.lv), self.dim, self.mean_hit(), g, self.earned,
                               self.boss, self.ach(), self.aura(), kills))

    def farm(self, dt):
        g, kills = self.income()
        while self.snap_at and self.t + dt >= self.snap_at[0]:
            part = self.snap_at.pop(0) - self.t
            self.gold += g * part
            self.earned += g * part
            for k in range(5):
                self.kills[k] += kills[k] * part
            self.t += part
            self.field_time += part
            dt -= part
            self.snapshot()
        self.earned += g * dt
        self.gold += g * dt
        for k in range(5):
            self.kills[k] += kills[k] * dt
        self.t += dt
        self.field_time += dt

    def next_event(self):
        """Seconds of play until the next change the greedy loop cares about."""
        events = []
        step = self.args.ach_hours * 3600
        if self.ach() < 20:
            events.append((self.ach() + 1) * step - self.t)
        if not self.args.no_aura:
            _, kills = self.income()
            for k in range(5):
                need = AURA_KILLS[k] * self.args.aura_kills
                if self.kills[k] < need and kills[k] > 0:
                    events.append((need - self.kills[k]) / kills[k] + 1e-6)
        if self.boss < len(self.boss_hp) and self.lock > self.t:
            events.append(self.lock - self.t)
        return min(events) if events else math.inf

    def boss_ready(self):
        return (self.boss < len(self.boss_hp) and self.t >= self.lock
                and self.args.boss_shots * self.mean_hit() >= self.boss_hp[self.boss])

    def fight(self):
        hp = self.boss_hp[self.boss]
        per_s = self.args.boss_shots / BOSS_FIGHT_S * self.mean_hit()
        self.t += min(BOSS_FIGHT_S, hp / per_s) + BOSS_OVERHEAD_S
        self.log_boss.append((self.boss, self.t, dict(self.lv), self.dim, self.mean_hit(),
                              self.income()[0], self.ach(), self.aura()))
        self.boss += 1
        self.lock = self.t + BOSS_LOCK_S

    def play_field(self, until):
        """Greedy field play up to the time `until` (or until the bosses are done
        when `until` is None)."""
        while True:
            if until is None and self.boss >= len(self.boss_hp):
                return
            if until is not None and self.t >= until:
                return
            if self.t > self.args.hours * 3600:
                return
            if self.boss_ready():
                self.fight()
                continue
            choice = self.best_buy()
            if choice and self.gold >= choice[1]:
                self.buy(*choice)
                continue
            g, _ = self.income()
            wait = self.next_event()
            if choice:
                wait = min(wait, (choice[1] - self.gold) / g + 1e-9)
            if until is not None:
                wait = min(wait, until - self.t)
            if wait == math.inf:
                wait = 3600.0
            self.farm(max(wait, 1e-6))


def stage_hit(rein, pat, lv, p1, ach, relics, aura, relic_scale=1.0):
    """Mean damage of one hit on a stage monster."""
    inc = rein[lv["inc"]]["increase"]
    a = round(pat[p1]["pat1"] * 0.01 * inc)
    b = round(ach * 10 * 0.01 * (inc + a))
    c = round(sum(RELIC_POWER[:relics]) * relic_scale * 0.01 * (inc + a))
    normal = (inc + a + b + c) * ATTACK_BONUS
    crit = normal + round(rein[lv["pro"]]["probability"] * 0.01 * normal)
    cs = crit_share(rein[lv["per"]]["percent"])
    return (1 - cs) * normal + cs * crit * aura_factor(aura)


def kill_time(hp, strike_percent, per_s):
    """Seconds to bring a monster down that regains 15 % every 3 s, or inf."""
    left = hp - round(strike_percent * 0.01 * hp) if strike_percent > 0 else hp
    chunk = per_s * 3.0
    heal = math.floor(hp * STAGE_REGEN)
    if left <= chunk:
        return left / per_s
    if chunk <= heal:
        return math.inf
    # after n regen steps the monster holds left - n * (chunk - heal), capped at hp
    n = math.ceil((left - chunk) / (chunk - heal))
    left -= n * (chunk - heal)
    return 3.0 * n + max(left, 0) / per_s


class StagePlayer:
    """Climbs the stage ladder after the thirtieth boss. A monster that takes
    longer than STAGE_WALL_S sends the player back to the planet field for
    FIELD_BREAK_S of gold farming; the first time the player is stuck in a new
    block of a hundred stages, a rebirth is bought for its stones."""

    def __init__(self, field, stone_ads_per_hour=0.0):
        self.f = field
        self.s = 0
        self.best = 0
        self.skin = 0.0
        self.stone = 0.0
        self.p = [0, 0, 0]
        self.relics = 0
        self.log_stage = {}
        self.log_pet1 = {}
        self.rebirths = 0
        self.breaks = 0
        self.stage_time = 0.0
        self.ended = None
        self.reborn_blocks = set()
        self.ads = stone_ads_per_hour

    def buy_pets(self):
        top = len(self.f.pat) - 1
        while self.p[0] < top and self.skin >= self.f.pat[self.p[0]]["skin"]:
            self.skin -= self.f.pat[self.p[0]]["skin"]
            self.p[0] += 1
            self.log_pet1.setdefault(self.p[0], self.f.t)
        while True:
            options = [i for i in (1, 2) if self.p[i] < top and self.stone >= self.f.pat[self.p[i]]["stone"]]
            if not options:
                return
            i = min(options, key=lambda j: (self.f.pat[self.p[j]]["stone"], j))
            self.stone -= self.f.pat[self.p[i]]["stone"]
            self.p[i] += 1

    def leather(self, skin):
        return skin + round(self.f.pat[self.p[2]]["pat3"] * 0.01 * skin)

    def per_s(self):
        f = self.f
        return f.args.shots * stage_hit(f.rein, f.pat, f.lv, self.p[0], f.ach(), self.relics, f.aura())

    def spend_time(self, dt):
        self.f.t += dt
        self.stage_time += dt
        self.stone += self.ads * dt / 3600 * 100

    def run(self):
        f = self.f
        limit = f.args.hours * 3600
        per_s = self.per_s()
        while f.t < limit and self.ended is None:
            row = f.mon[self.s]
            strike = f.pat[self.p[1]]["pat2"] if self.p[1] > 0 else 0
            t = kill_time(row["hp"], strike, per_s)
            if t <= STAGE_WALL_S:
                self.spend_time(max(t, STAGE_MIN_KILL_S))
                if self.s == MON_ROWS - 1:
                    self.ended = f.t
                    self.log_stage[MON_ROWS] = f.t
                    self.stone += 500
                    break
                if self.s % 100 == 99 and self.relics < self.s // 100 + 1:
                    self.relics = self.s // 100 + 1
                self.skin += self.leather(row["skin"])
                self.s += 1
                if self.s > self.best:
                    self.best = self.s
                    self.log_stage.setdefault(self.s, f.t)
                self.buy_pets()
                per_s = self.per_s()
                continue
            block = self.s // 100
            if self.s >= 10 and block not in self.reborn_blocks and f.gold >= REIN_GOLD:
                self.reborn_blocks.add(block)
                f.gold -= REIN_GOLD
                f.spent["rein"] += REIN_GOLD
                self.stone += self.s // 10
                self.s = 0
                self.rebirths += 1
                self.buy_pets()
                per_s = self.per_s()
                continue
            self.breaks += 1
            f.play_field(f.t + FIELD_BREAK_S)
            per_s = self.per_s()


def default_args():
    return argparse.Namespace(hit_share=HIT_SHARE, shots=SHOTS_PER_S, boss_shots=BOSS_SHOTS,
                              ach_hours=ACH_EVERY_H, no_aura=False, hours=SIM_HOURS, stone_ads=0.0,
                              aura_kills=1.0)


def field_curve(times):
    """Mean hit of the greedy player (no boss fights) at each of the given times."""
    tables = {name: (row, fields, floats, build())
              for name, row, fields, floats, build in TABLES if name != "boss"}
    tables["boss"] = ("boss", ("hp",), set(), [])
    pl = Player(default_args(), tables)
    out = []
    for t in times:
        pl.play_field(t)
        out.append(pl.mean_hit())
        # the fight itself is time away from the field
        pl.t += BOSS_FIGHT_S + BOSS_OVERHEAD_S
    return out


def stage_curve():
    """Hit points of each stage's monster. The player meant to meet stage s
    farms the field until the stage's time, buys pets with all the leather and
    stones the ladder has paid, holds the relics of the walls behind and has
    bought one rebirth at each wall (the policy of StagePlayer). A wall, the
    last monster and the first and last ordinary stage of a block are worth
    their number of that player's mean stage hits after pet 2's opening
    strike; the ordinary stages between are spaced evenly in log scale."""
    tables = {name: (row, fields, floats, build())
              for name, row, fields, floats, build in TABLES if name not in ("boss", "monster")}
    tables["boss"] = ("boss", ("hp",), set(), [])
    tables["monster"] = ("monster", ("hp", "skin"), set(), [])
    pl = Player(default_args(), tables)
    sp = StagePlayer(pl)
    pat = pl.pat

    def worth(hits):
        hit = stage_hit(pl.rein, pat, pl.lv, sp.p[0], pl.ach(), sp.relics, pl.aura())
        strike = pat[sp.p[1]]["pat2"] if sp.p[1] > 0 else 0.0
        return hits * hit / (1 - strike * 0.01)

    raw = [0.0] * MON_ROWS
    for s in range(MON_ROWS):
        pl.play_field(stage_target_time(s))
        if s % 100 == 99 and pl.gold >= REIN_GOLD:
            # stuck at the wall: one rebirth, and the climb back pays again
            pl.gold -= REIN_GOLD
            sp.stone += s // 10
            for j in range(s):
                sp.skin += sp.leather(monster_skin(j))
            sp.buy_pets()
        i = s % 100
        if s == MON_ROWS - 1:
            raw[s] = worth(MON_LAST_HITS)
        elif i == 99:
            raw[s] = worth(MON_WALL_HITS)
        elif s == 0:
            raw[s] = worth(MON_FIRST_HITS)
        elif i in (0, 98):
            raw[s] = worth(MON_HITS)
        sp.skin += sp.leather(monster_skin(s))
        sp.buy_pets()
        if i == 99:
            sp.relics = s // 100 + 1
    for s in range(MON_ROWS):
        block, i = divmod(s, 100)
        if s < MON_ROWS - 1 and 0 < i < 98:
            a, b = raw[100 * block], raw[100 * block + 98]
            raw[s] = a * (b / a) ** (i / 98)
        if s == MON_ROWS - 1:
            # the last monster stands above the last wall, relic 10 or not
            raw[s] = max(raw[s], MON_LAST_OVER_WALL * raw[s - 1])
    lower = last_block_share(raw[MON_ROWS - 1], tables)
    out = []
    for s in range(MON_ROWS):
        i = s % 100
        hp = nice(raw[s] * (lower if s >= LAST_BLOCK else 1.0), 4)
        if i != 0 and out and hp <= out[-1]:
            hp = nice_step(out[-1], 4)
        out.append(hp)
    return out


# Every monster must fall to a player at the maximum of everything without an aura
# or a video (every level at its table's last row, all twenty achievements, all ten
# relics, fire held): the last one, the strongest, within LAST_KILL_S of that
# player's fire against its regeneration. When the curve asks for more, the last
# block (stages 901 to 1001 as shown) is lowered as a whole by the share that brings
# the last monster there: its ordinary stages keep their rise, the last wall its step
# over the stage before it and the last monster its step over the last wall, and
# every stage below keeps the monster its curve gives. (Easing each monster under
# the bound on its own would flatten the top of the ladder, where the finale's
# steps are.)
LAST_KILL_S = 50.0
LAST_BLOCK = MON_ROWS - 101


def best_stage_fire(tables):
    """Damage a second and opening strike (percent) of the best player without an aura."""
    rein = tables["reinforce"][3]
    pat = tables["pat"][3]
    top = len(rein) - 1
    lv = {"inc": top, "pro": top, "per": top}
    hit = stage_hit(rein, pat, lv, len(pat) - 1, 20, 10, 0)
    return hit * SHOTS_PER_S, pat[len(pat) - 1]["pat2"]


def best_beatable_hp(tables, seconds):
    """The most hit points the best player without an aura brings down within seconds."""
    per_s, strike = best_stage_fire(tables)
    lo, hi = 0.0, per_s * 3.0 / STAGE_REGEN
    for _ in range(200):
        mid = (lo + hi) / 2
        if kill_time(mid, strike, per_s) <= seconds:
            lo = mid
        else:
            hi = mid
    return lo


def last_block_share(last_hp, tables):
    return min(1.0, best_beatable_hp(tables, LAST_KILL_S) / last_hp)


def simulate(args):
    tables = all_tables()
    pl = Player(args, tables)
    print("Planet Idle pacing: a player who holds fire and spends greedily")
    print(f"hit share {args.hit_share}, {args.shots:g} shots/s, {args.boss_shots} shots per boss fight, "
          f"an achievement every {args.ach_hours:g} h, "
          f"auras {'off' if args.no_aura else 'at ' + '/'.join(f'{k * args.aura_kills:g}' for k in AURA_KILLS) + ' kills'}")
    print()
    pl.play_field(None)
    print("Bosses")
    print(f"{'boss':>4} {'hp':>10} {'beaten at':>9} {'gap':>6} {'atk':>4} {'crD':>4} {'crC':>4} "
          f"{'dim':>4} {'hit':>9} {'gold/s':>9} ach aura")
    prev = 0.0
    for b, t, lv, dim, mh, gs, ach, aura in pl.log_boss:
        print(f"{b:>4} {sci(pl.boss_hp[b]):>10} {hms(t):>9} {hms(t - prev):>6} {lv['inc']:>4} {lv['pro']:>4} "
              f"{lv['per']:>4} {dim:>4} {sci(mh):>9} {sci(gs):>9} {ach:>3} {aura:>4}")
        prev = t
    if pl.boss < BOSS_ROWS:
        print(f"  boss {pl.boss} not beaten within {args.hours:g} h")
    boss_done = pl.t
    print()
    sp = StagePlayer(pl, args.stone_ads)
    if pl.boss >= BOSS_ROWS:
        sp.run()
    ladder_done = pl.t
    # after the ending (or without it) the field and its upgrades go on
    pl.play_field(args.hours * 3600)
    print("Economy at moments of play (taken while in the planet field)")
    print(f"{'time':>6} {'atk':>4} {'crD':>4} {'crC':>4} {'dim':>4} {'hit':>9} {'gold/s':>9} {'earned':>9} "
          f"{'bosses':>6} ach aura  kills/s of kinds 1..5 (1.543 0.309 0.103 0.034 0.011 when all die)")
    for t, lv, dim, mh, gs, earned, boss, ach, aura, kills in pl.snapshots:
        print(f"{hms(t):>6} {lv['inc']:>4} {lv['pro']:>4} {lv['per']:>4} {dim:>4} {sci(mh):>9} {sci(gs):>9} "
              f"{sci(earned):>9} {boss:>6} {ach:>3} {aura:>4}  " + " ".join(f"{k:.3f}" for k in kills))
    print()
    print("Dimension levels (time reached)")
    marks = [1, 2, 3, 5, 10, 15, 20, 30, 40, 50, 60, 80, 100, 120, 150, 200]
    print("  " + "  ".join(f"{d}:{hms(pl.log_dim.get(d))}" for d in marks if d < len(pl.dimt)))
    print("Upgrade levels (time reached)")
    for kind, name in (("inc", "attack"), ("pro", "crit damage"), ("per", "crit chance")):
        print(f"  {name:<12}" + "  ".join(f"{L}:{hms(pl.log_lv.get((kind, L)))}"
                                          for L in (50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000)))
    print()
    print(f"Stage ladder (after the last boss at {hms(boss_done)}; rebirth price {REIN_GOLD:,} gold)")
    print("  " + "  ".join(f"{s}:{hms(sp.log_stage.get(s))}" for s in (10, 50, 99, 100, 199, 200, 300, 400, 500,
                                                                       600, 700, 800, 900, 1000, 1001)))
    print(f"  best stage {sp.best}, pets {sp.p}, relics {sp.relics}, rebirths {sp.rebirths}, "
          f"field breaks {sp.breaks}, stage play {hms(sp.stage_time)}, ending at {hms(sp.ended)}")
    print("  pet 1 level (time reached): " + "  ".join(f"{L}:{hms(sp.log_pet1.get(L))}"
                                                      for L in (100, 200, 400, 600, 800, 1001)))
    print()
    top = {"inc": len(pl.rein) - 1, "pro": len(pl.rein) - 1, "per": len(pl.rein) - 1}
    print("Walls against a player with every upgrade, pet 1 and achievement at the top, no pets 2 and 3,")
    print(f"{args.shots:g} shots/s: seconds to kill (inf = regeneration wins)")
    cases = (("aura 5", 5, 1.0), ("aura 5, relics at half power", 5, 0.5), ("aura 4", 4, 1.0))
    print(f"{'stage':>6} {'hp':>9} " + " ".join(f"{c[0]:>28}" for c in cases))
    for st in list(range(99, MON_ROWS - 1, 100)) + [MON_ROWS - 1]:
        hp = pl.mon[st]["hp"]
        relics = min(10, st // 100)
        cells = []
        for _, aura, scale in cases:
            hit = stage_hit(pl.rein, pl.pat, top, len(pl.pat) - 1, 20, relics, aura, scale)
            cells.append(f"{kill_time(hp, 0, args.shots * hit):>28.1f}")
        print(f"{st + 1:>6} {sci(hp):>9} " + " ".join(cells))
    print()
    print(f"The ladder run ended at {hms(ladder_done)}; the field play then went on.")
    print(f"At {hms(pl.t)}: gold spent on attack {pl.spent['inc']:.3g}, crit damage {pl.spent['pro']:.3g}, "
          f"crit chance {pl.spent['per']:.3g}, dimension {pl.spent['dim']:.3g}, rebirths {pl.spent['rein']:.3g}; "
          f"levels {pl.lv}, dimension {pl.dim}, gold/s {pl.income()[0]:.3g}")
    mh = pl.mean_hit()
    _, kills = pl.income()
    print("  planet kills/s by kind: " + " ".join(f"{k:.3f}" for k in kills) + f"; mean hit {mh:.3g}")



def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true",
                    help="compare data/ with the curves and play them with the game's bot, write nothing")
    ap.add_argument("--no-pacing", action="store_true",
                    help="with --check: compare the files only, without playing them")
    ap.add_argument("--simulate", action="store_true", help="print the pacing of a greedy player")
    ap.add_argument("--hit-share", type=float, default=HIT_SHARE,
                    help="chance that one shot hits a given planet in flight (default %(default)s)")
    ap.add_argument("--shots", type=float, default=SHOTS_PER_S,
                    help="shots per second in the planet field and the stage (default %(default)s)")
    ap.add_argument("--boss-shots", type=int, default=BOSS_SHOTS,
                    help="shots in one 30 s boss fight (default %(default)s)")
    ap.add_argument("--ach-hours", type=float, default=ACH_EVERY_H,
                    help="hours of play per achievement earned (default %(default)s)")
    ap.add_argument("--no-aura", action="store_true", help="the player never wears an aura")
    ap.add_argument("--aura-kills", type=float, default=1.0,
                    help="scale of the assumed kills that unlock the auras (default %(default)s)")
    ap.add_argument("--hours", type=float, default=SIM_HOURS, help="simulated hours of play")
    ap.add_argument("--stone-ads", type=float, default=0.0,
                    help="stone videos (100 stones each) watched per hour of stage play")
    args = ap.parse_args()
    if args.simulate:
        simulate(args)
        return 0
    return write_tables(check_only=args.check, pacing=not args.no_pacing)


if __name__ == "__main__":
    sys.exit(main())
