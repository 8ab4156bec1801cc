# Shared by play.sh, test.sh and web.sh: installs the Debian packages a build needs
# when any is missing (as root; otherwise prints the exact apt-get lines and stops),
# then configures and builds into build/ (and, for the tests, build-asan/ and
# build-fuzz/).
#
# Every step prints one line of its own: what it does, then how long it took; what the
# tools print goes to a log of the step in build/logs/. A step that fails prints the
# end of its log, the log's name and, where the log tells it, what went wrong and what
# to do (a network that cannot reach Debian's archive or the npm registry, a full
# disk). PI_VERBOSE=1 shows the tools' whole output as well, PI_LOGS=DIR keeps the logs
# elsewhere. PI_JOBS=N runs N compile
# jobs and tests at once (the machine's cores by default).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
logs="${PI_LOGS:-$here/build/logs}"

jobs="${PI_JOBS:-$(nproc)}"
case "$jobs" in
  [1-9]|[1-9][0-9]|[1-9][0-9][0-9]) ;;
  *) echo "PI_JOBS is a number of jobs from 1 to 999, not '$jobs'" >&2; exit 2 ;;
esac

# --- the Debian packages of every command, in one place ------------------------------
# What building and playing the game needs; every script needs these.
PLAY_PACKAGES=(build-essential cmake ninja-build pkg-config zlib1g-dev
               libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-nanum
               nlohmann-json3-dev libpugixml-dev
               # the online games service's HTTP client
               libcpp-httplib-dev)
# What the games server needs (scripts/server.sh): the HTTP library, SQLite, the
# PostgreSQL client library and OpenSSL's SHA-256.
SERVER_PACKAGES=(libcpp-httplib-dev libsqlite3-dev libpqxx-dev libssl-dev)
# What the tests and benchmarks need on top (clang for the sanitized run; Mesa's
# drivers, which draw OpenGL on the CPU, for the test that holds the software renderer
# to the accelerated one without a display; an X server of its own with a window
# manager and xdotool, for the tests of the window's place and full screen; the
# AppStream and desktop-entry checkers, for the test of the installed files). The
# packages of a further part of the suite join this list.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev libgl1-mesa-dri
               xvfb openbox xdotool appstream desktop-file-utils
               # the server's own, and PostgreSQL for its tests on that engine
               "${SERVER_PACKAGES[@]}" postgresql)
# What the browser build (web.sh) needs on top of the play packages. Node.js runs
# emscripten's tools and the browser tests; another Node.js already on the machine
# (with its own npm) is used as it is. python3-brotli writes the site's brotli twins.
WEB_PACKAGES=(emscripten chromium fonttools python3-brotli)
command -v node >/dev/null 2>&1 || WEB_PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || WEB_PACKAGES+=(npm)

# --- steps and their logs ------------------------------------------------------------

# seconds S: "42 s" or "3 min 07 s".
seconds() {
  local s="$1"
  if [ "$s" -lt 60 ]; then echo "$s s"; else printf '%d min %02d s\n' $((s / 60)) $((s % 60)); fi
}

# explain LOG: what the log says went wrong, and what to do, when it is one of the
# failures a person can mend by hand.
explain() {
  local log="$1"
  if grep -qE "Temporary failure resolving|Could not resolve '|Failed to fetch|Unable to connect to|Could not connect to|Network is unreachable" "$log" 2>/dev/null; then
    echo "Debian's archive could not be reached: check the network and the mirrors in"
    echo "/etc/apt/sources.list (or /etc/apt/sources.list.d/), then run the command again."
  fi
  if grep -qE "ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH|network request to .* failed|request to https?://.* failed" "$log" 2>/dev/null; then
    echo "The npm registry could not be reached ($(npm config get registry 2>/dev/null || echo "npm's registry")):"
    echo "check the network, or npm's proxy settings (npm config get proxy), then run the command again."
  fi
  if grep -qE "No space left on device|ENOSPC" "$log" 2>/dev/null; then
    echo "The disk is full: free some space (df -h $here) and run the command again."
  fi
  return 0
}

# fail_step TITLE LOG SECONDS: says that the step failed, the end of its log, the log's
# name and what the log tells about the cause.
fail_step() {
  local title="$1" log="$2" took="$3"
  echo "FAILED: $title, after $(seconds "$took")"
  echo "---- the last 40 lines of $log ----"
  tail -n 40 "$log"
  echo "----"
  echo "The whole output is in $log"
  explain "$log"
}

# step TITLE LOG COMMAND...: runs COMMAND (a program or a function of these scripts)
# with its output in LOG and prints one line: the step, then its time. A failure ends
# the script with the step's exit status after fail_step. The command runs in a
# subshell under `set -e`, so a function fails at its first failing command.
step() {
  local title="$1" log="$2"
  shift 2
  mkdir -p "$(dirname "$log")"
  local start=$SECONDS rc=0
  printf '%s ... ' "$title"
  set +e
  if [ -n "${PI_VERBOSE:-}" ]; then
    echo
    (set -e; "$@") 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
  else
    (set -e; "$@") >"$log" 2>&1 </dev/null
    rc=$?
  fi
  set -e
  local took=$((SECONDS - start))
  if [ "$rc" -ne 0 ]; then
    echo
    fail_step "$title" "$log" "$took"
    exit "$rc"
  fi
  echo "done in $(seconds "$took")"
}

# --- packages ----------------------------------------------------------------------

# missing_packages NAME...: those of the play packages and the named ones that are not
# installed, each once.
missing_packages() {
  local p seen=" "
  for p in "${PLAY_PACKAGES[@]}" "$@"; do
    case "$seen" in *" $p "*) continue ;; esac
    seen+="$p "
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

apt_install() {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "$@"
}

# ensure_packages NAME...: installs what is missing of the play packages and the named
# ones, all in one apt-get run. Recommended packages are never installed: only what the
# packages need (the browser would pull in a whole desktop). Not as root, it lists
# every missing package in the lines to run as root and stops.
ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    step "Installing ${#missing[@]} Debian packages (${missing[*]})" "$logs/apt.log" apt_install "${missing[@]}"
  else
    echo "These ${#missing[@]} Debian packages are missing: ${missing[*]}"
    echo "Install them as root (for instance after 'su -', or with sudo where it is set up):"
    echo "  apt-get update"
    echo "  apt-get install -y --no-install-recommends ${missing[*]}"
    echo "then run this command again."
    exit 1
  fi
}

# --- builds ------------------------------------------------------------------------

# build TYPE TARGET CMAKE-OPTION...: configures build/ with the options and builds
# TARGET (everything when TARGET is "all"). $PI_CMAKE_ARGS adds options of its own.
build() {
  local type="$1" target="$2"
  shift 2
  # shellcheck disable=SC2086
  cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" ${PI_CMAKE_ARGS:-}
  if [ "$target" = all ]; then
    cmake --build "$here/build" -j"$jobs"
  else
    cmake --build "$here/build" -j"$jobs" --target "$target"
  fi
}

# clang with its sanitizers (PI_SANITIZE in CMakeLists.txt); no benchmarks, which
# measure nothing under a sanitizer.
build_sanitized() {
  # shellcheck disable=SC2086
  cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DPI_SANITIZE=ON -DPI_ASSERTS=ON -DPI_BUILD_BENCH=OFF \
        -DPI_BROWSER_TESTS=OFF ${PI_CMAKE_ARGS:-}
  cmake --build "$here/build-asan" -j"$jobs"
}

# The fuzz targets (fuzz/, clang with libFuzzer from libclang-rt-dev) in build-fuzz/.
build_fuzz() {
  # shellcheck disable=SC2086
  cmake -S "$here/fuzz" -B "$here/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ ${PI_CMAKE_ARGS:-}
  cmake --build "$here/build-fuzz" -j"$jobs"
}

# Each fuzz target run over its seeds and for a fixed number of new inputs
# (fuzz/run.sh, one line a target): a target that no longer builds, or an input that
# crashes a reader or breaks its checks, fails the run.
fuzz_all() {
  step "Building the fuzz targets (build-fuzz/)" "$logs/fuzz-build.log" build_fuzz
  echo "Running the fuzz targets (their logs: build-fuzz/fuzz-logs/)"
  PI_FUZZ_JOBS="${PI_FUZZ_JOBS:-$jobs}" "$here/fuzz/run.sh" "$here/build-fuzz"
}

# The browser tests' driver (puppeteer-core, as pinned in tests/web/package-lock.json;
# it uses Debian's Chromium and downloads no browser). npm's whole output goes to the
# step's log: a registry that cannot be reached is named there, and explain() says so.
npm_install() {
  cd "$here/tests/web"
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund
}
install_test_driver() {
  step "Installing the browser tests' driver (npm ci in tests/web/)" "$logs/npm.log" npm_install
}

# --- tests -------------------------------------------------------------------------

# start_tests DIR LOG CTEST-ARG...: starts ctest in DIR in the background with its
# whole output in LOG (the failing tests' output included) and its time in LOG.time;
# `wait $!` gives its status.
start_tests() {
  local dir="$1" log="$2"
  shift 2
  mkdir -p "$(dirname "$log")"
  rm -f "$log.time"
  (
    start=$SECONDS rc=0
    cd "$dir" && ctest --output-on-failure "$@" || rc=$?
    echo $((SECONDS - start)) >"$log.time"
    exit "$rc"
  ) >"$log" 2>&1 </dev/null &
}

# failed_output LOG: the status lines and output of the tests that failed, as ctest
# wrote them into LOG.
failed_output() {
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 !~ / Passed +[0-9.]+ sec$/ && $0 !~ /\*\*\*Skipped/ && $0 !~ /\(Disabled\)/) }
    /^ *Start +[0-9]+: / { next }
    /^[0-9]+% tests passed/ { exit }
    show { print }
  ' "$1"
}

# report_tests TITLE DIR LOG STATUS: one line for a run that passed (ctest's count and
# the run's time); for one that failed, the failing tests' output, their list and the
# log.
report_tests() {
  local title="$1" dir="$2" log="$3" rc="$4" took summary
  took="$(cat "$log.time" 2>/dev/null || echo 0)"
  summary="$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)"
  if [ "$rc" -eq 0 ]; then
    echo "$title: ${summary:-no tests}, in $(seconds "$took")"
    return 0
  fi
  echo "FAILED: $title, after $(seconds "$took"): ${summary:-ctest did not finish}"
  if [ -n "$summary" ]; then
    failed_output "$log"
    sed -n '/^The following tests FAILED:/,$p' "$log"
  else
    tail -n 40 "$log"
  fi
  echo "The whole output is in $log; one test again: ctest --test-dir $dir -R NAME --output-on-failure"
  return 1
}

# run_tests TITLE DIR LOG CTEST-ARG...: runs ctest in DIR now and reports it.
run_tests() {
  local title="$1" dir="$2" log="$3" rc=0
  shift 3
  echo "$title ... (log: $log)"
  start_tests "$dir" "$log" "$@"
  wait $! || rc=$?
  report_tests "$title" "$dir" "$log" "$rc"
}
