#!/usr/bin/env bash
# The pictures of docs/balance.md: the simulator plays the built-in tables to the
# ending (seed 1, policy hold; about 2 min), writes its trajectory and milestone
# table into build/sim/, and tools/plot_trajectory.py draws gold, damage and progress
# into docs/images/. Installs Debian's python3-matplotlib first when it is missing,
# as the other scripts install what they need. Arguments go to the simulator.
#
#   tools/plots.sh
#   tools/plots.sh --policy hold+videos
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
ensure_packages python3-matplotlib
game="$here/build/planet-idle"
[ -x "$game" ] || build RelWithDebInfo planet-idle
mkdir -p "$here/build/sim"
"$game" --simulate --until ending --csv "$here/build/sim/trajectory.csv" "$@" | tee "$here/build/sim/milestones.txt"
/usr/bin/python3 "$here/tools/plot_trajectory.py" "$here/build/sim/trajectory.csv" --out "$here/docs/images/sim"
