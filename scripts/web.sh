#!/usr/bin/env bash
# Builds the game for the browser and serves it on 127.0.0.1.
#
#   ./scripts/web.sh [--no-serve] [--port N] [--test-deps]
#
# Installs what is missing from Debian (as the other scripts do), fetches the source
# packages of SDL2, FreeType, SDL2_ttf, pugixml and nlohmann-json through a private
# apt source list copied from this machine's own, builds them once into a cache in
# build-web/deps, builds the game with emscripten into build-web and writes the
# static site to build-web/site. Any static web host can serve that folder.
# --test-deps also installs the browser tests' driver (puppeteer-core, as pinned in
# tests/web/package-lock.json; it uses Debian's Chromium and downloads no browser).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

serve=1
port=8080
test_deps=0
while [ $# -gt 0 ]; do
  case "$1" in
    --no-serve) serve=0 ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    --test-deps) test_deps=1 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

web_packages=(emscripten chromium fonttools)
# Node.js runs emscripten's tools and the browser tests; another Node.js already on
# the machine (with its own npm) is used as it is.
command -v node >/dev/null 2>&1 || web_packages+=(nodejs)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
APT_NO_RECOMMENDS=1 ensure_packages "${web_packages[@]}"

out="$here/build-web"
deps="$out/deps"
prefix="$deps/prefix"
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8
mkdir -p "$deps/src" "$deps/build" "$prefix"

# Emscripten's JavaScript optimizer needs Debian's acorn; a Node.js that is not
# Debian's looks for it only where NODE_PATH says.
acorn_dir="$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)"
if [ -n "$acorn_dir" ]; then
  export NODE_PATH="$(dirname "$(dirname "$acorn_dir")")${NODE_PATH:+:$NODE_PATH}"
fi

# --- the libraries, from Debian's source packages -------------------------------
fetch_sources() {
  local apt="$deps/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  python3 "$here/web/tools/apt_sources.py" "$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=-"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
              -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
  apt-get "${opts[@]}" -qq update
  (cd "$deps/src" && apt-get "${opts[@]}" -qq source --download-only "$@")
}

# Unpacks a fetched source package once; prints its folder.
unpack() {
  local name="$1" dsc
  dsc="$(ls "$deps/src/${name}"_*.dsc 2>/dev/null | head -n1)"
  [ -n "$dsc" ] || { echo "web.sh: the source package $name was not fetched" >&2; exit 1; }
  local version="${dsc##*/${name}_}"
  version="${version%.dsc}"
  local dir="$deps/src/$name-$version"
  if [ ! -d "$dir" ]; then
    dpkg-source --no-check -x "$dsc" "$dir.tmp" >/dev/null
    mv "$dir.tmp" "$dir"
  fi
  echo "$dir"
}

# Builds and installs one library into the prefix unless its stamp says it is there.
build_lib() {
  local name="$1"; shift
  local src; src="$(unpack "$name")"
  local stamp="$prefix/.built-$(basename "$src")"
  [ -f "$stamp" ] && return 0
  echo "Building $(basename "$src") for the browser"
  rm -rf "$deps/build/$name"
  emcmake cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    "$@" >"$deps/build/$name.log" 2>&1 || { tail -n 30 "$deps/build/$name.log"; exit 1; }
  cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/build/$name.log" 2>&1 \
    && cmake --install "$deps/build/$name" >>"$deps/build/$name.log" 2>&1 \
    || { tail -n 30 "$deps/build/$name.log"; exit 1; }
  touch "$stamp"
}

libs=(libsdl2 freetype libsdl2-ttf pugixml nlohmann-json3)
missing_src=()
for l in "${libs[@]}"; do
  ls "$deps/src/${l}"_*.dsc >/dev/null 2>&1 || missing_src+=("$l")
done
[ ${#missing_src[@]} -eq 0 ] || fetch_sources "${missing_src[@]}"

build_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build_lib freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_lib libsdl2-ttf -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build_lib pugixml -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
build_lib nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON

# --- the game --------------------------------------------------------------------
emcmake cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPI_WEB=ON \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build "$out" -j"$jobs" --target planet-idle-site

echo "The site is in $out/site"
if [ "$test_deps" -eq 1 ]; then
  (cd "$here/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --silent)
fi
if [ "$serve" -eq 1 ]; then
  echo "Serving it at http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec node "$here/web/tools/serve.mjs" "$out/site" "$port"
fi
