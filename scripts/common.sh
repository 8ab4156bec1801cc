# Shared by play.sh, test.sh and web.sh: installs the Debian packages a build needs
# when any is missing (as root; otherwise prints the exact apt-get lines and stops),
# then configures and builds into build/ (and, for the tests, build-asan/ and
# build-fuzz/).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What building and playing the game needs; every script needs these.
PLAY_PACKAGES=(build-essential cmake ninja-build pkg-config zlib1g-dev
               libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-nanum
               nlohmann-json3-dev libpugixml-dev)
# What the games server needs (scripts/server.sh): the HTTP library, SQLite, the
# PostgreSQL client library and OpenSSL's SHA-256.
SERVER_PACKAGES=(libcpp-httplib-dev libsqlite3-dev libpqxx-dev libssl-dev)
# What the tests and benchmarks need on top (clang for the sanitized run; Mesa's
# drivers, which draw OpenGL on the CPU, for the test that holds the software renderer
# to the accelerated one without a display; an X server of its own with a window
# manager and xdotool, for the tests of the window's place and full screen).
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev libgl1-mesa-dri
               xvfb openbox xdotool
               # the server's own, and PostgreSQL for its tests on that engine
               "${SERVER_PACKAGES[@]}" postgresql)

# ensure_packages NAME...: installs what is missing of the play packages and the named
# ones. Recommended packages are never installed: only what the packages need (the
# browser would pull in a whole desktop).
ensure_packages() {
  local missing=()
  for p in "${PLAY_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "These Debian packages are missing: ${missing[*]}"
    echo "Install them as root (for instance after 'su -', or with sudo where it is set up):"
    echo "  apt-get update"
    echo "  apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
  fi
}

# build TYPE TARGET CMAKE-OPTION...: configures build/ with the options and builds
# TARGET (everything when TARGET is "all"). $PI_CMAKE_ARGS adds options of its own.
build() {
  local type="$1" target="$2"
  shift 2
  # shellcheck disable=SC2086
  cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" ${PI_CMAKE_ARGS:-} >/dev/null
  if [ "$target" = all ]; then
    cmake --build "$here/build" -j"$(nproc)"
  else
    cmake --build "$here/build" -j"$(nproc)" --target "$target"
  fi
}

# clang with its sanitizers (PI_SANITIZE in CMakeLists.txt); no benchmarks, which
# measure nothing under a sanitizer.
build_sanitized() {
  # shellcheck disable=SC2086
  cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DPI_SANITIZE=ON -DPI_ASSERTS=ON -DPI_BUILD_BENCH=OFF \
        -DPI_BROWSER_TESTS=OFF ${PI_CMAKE_ARGS:-} >/dev/null
  cmake --build "$here/build-asan" -j"$(nproc)"
}

# The fuzz targets (fuzz/, clang with libFuzzer from libclang-rt-dev) in build-fuzz/,
# each run over its seeds and for a fixed number of new inputs (fuzz/run.sh): a
# target that no longer builds, or an input that crashes a reader or breaks its
# checks, fails the run.
fuzz_all() {
  cmake -S "$here/fuzz" -B "$here/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$here/build-fuzz" -j"$(nproc)"
  "$here/fuzz/run.sh" "$here/build-fuzz"
}
