# Shared by play.sh and test.sh: installs the Debian packages the build needs when
# any is missing (as root; otherwise prints the exact apt-get line and stops), then
# configures and builds into build/ (and, for the tests, build-asan/).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-nanum
          nlohmann-json3-dev libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev)

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # APT_NO_RECOMMENDS=1: only what the packages need (the browser pulls in a desktop)
    apt-get install -y -qq ${APT_NO_RECOMMENDS:+--no-install-recommends} "${missing[@]}"
  else
    echo "These Debian packages are missing. Install them with:"
    echo "  sudo apt-get install -y ${APT_NO_RECOMMENDS:+--no-install-recommends }${missing[*]}"
    exit 1
  fi
}

build() {
  local type="${1:-RelWithDebInfo}"
  cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
  cmake --build "$here/build" -j"$(nproc)"
}

# clang with its sanitizers (PI_SANITIZE in CMakeLists.txt); no benchmarks, which
# measure nothing under a sanitizer.
build_sanitized() {
  cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DPI_SANITIZE=ON -DPI_ASSERTS=ON -DPI_BUILD_BENCH=OFF \
        -DPI_BROWSER_TESTS=OFF >/dev/null
  cmake --build "$here/build-asan" -j"$(nproc)"
}
