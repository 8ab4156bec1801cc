#!/usr/bin/env bash
# Builds the game for the browser and serves it on 127.0.0.1.
#
#   ./scripts/web.sh [--no-serve] [--port N] [--test-deps]
#
# Installs what is missing from Debian (as the other scripts do), fetches the source
# packages of SDL2, FreeType, SDL2_ttf, pugixml and nlohmann-json through a private
# apt source list copied from this machine's own, builds them into build-web/deps
# (or copies them from the cache of built libraries outside the checkout, in
# ${XDG_CACHE_HOME:-~/.cache}/planet-idle/web-deps, where a clone on this machine
# built them before), builds the game with emscripten into build-web and writes the
# static site to build-web/site. Any static web host can serve that folder.
# --test-deps also installs the browser tests' driver (puppeteer-core, as pinned in
# tests/web/package-lock.json; it uses Debian's Chromium and downloads no browser).
# PI_WEB_DEPS_CACHE=DIR keeps the cache elsewhere, PI_WEB_DEPS_CACHE=off keeps none.
# Each step prints a line and keeps its output in build/logs/web-*.log (npm.log).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

serve=1
port=8080
test_deps=0
while [ $# -gt 0 ]; do
  case "$1" in
    --no-serve) serve=0 ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    --test-deps) test_deps=1 ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

# the packages: WEB_PACKAGES in common.sh
ensure_packages "${WEB_PACKAGES[@]}"

out="$here/build-web"
deps="$out/deps"
prefix="$deps/prefix"
[ "$jobs" -gt 8 ] && jobs=8
mkdir -p "$deps/src" "$deps/build"

# Emscripten's JavaScript optimizer needs Debian's acorn; a Node.js that is not
# Debian's looks for it only where NODE_PATH says.
acorn_dir="$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)"
if [ -n "$acorn_dir" ]; then
  export NODE_PATH="$(dirname "$(dirname "$acorn_dir")")${NODE_PATH:+:$NODE_PATH}"
fi

# --- the libraries, from Debian's source packages -------------------------------
# Everything from here to the cache's section is the recipe: the cache key holds a
# hash of it, so any change here builds the libraries anew.
libs=(libsdl2 freetype libsdl2-ttf pugixml nlohmann-json3)
apt_dir="$deps/apt"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")

# The private source lists, read once per clone (a run after the first needs no
# network); they name the versions that are fetched and built.
update_lists() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  if ! ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1; then
    python3 "$here/web/tools/apt_sources.py" "$apt_dir/sources.list"
    apt-get "${apt_opts[@]}" -qq update
  fi
}

fetch_sources() {
  (cd "$deps/src" && apt-get "${apt_opts[@]}" -qq source --download-only "$@")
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
# The source folder is named by the package alone in what the libraries keep of it
# (SDL's assertions name their file), so the site does not depend on the clone's path.
build_lib() {
  local name="$1"; shift
  local src; src="$(unpack "$name")"
  local stamp="$prefix/.built-$(basename "$src")"
  [ -f "$stamp" ] && return 0
  echo "Building $(basename "$src") for the browser"
  rm -rf "$deps/build/$name"
  emcmake cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$src=$(basename "$src")" \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$src=$(basename "$src")" \
    "$@" >"$deps/build/$name.log" 2>&1 || { tail -n 30 "$deps/build/$name.log"; exit 1; }
  cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/build/$name.log" 2>&1 \
    && cmake --install "$deps/build/$name" >>"$deps/build/$name.log" 2>&1 \
    || { tail -n 30 "$deps/build/$name.log"; exit 1; }
  touch "$stamp"
}

build_libs() {
  local missing_src=() l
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
}

# --- the cache of built libraries, outside the checkout ---------------------------
# One entry per key: the source packages' versions and checksums, emscripten's and
# CMake's versions and the recipe above. A clone copies a whole, checked entry into
# build-web/deps/prefix; one that finds none builds the libraries there under the
# cache's lock and stores them (web/tools/deps_cache.sh and deps_cache.py).
# PI_WEB_DEPS_CACHE names another folder; PI_WEB_DEPS_CACHE=off builds in the clone
# only; PI_WEB_DEPS_CACHE_KEEP is how many entries stay (3).
cache_root="${PI_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/planet-idle/web-deps}"
cache_keep="${PI_WEB_DEPS_CACHE_KEEP:-3}"
case "$cache_keep" in
  [1-9]|[1-9][0-9]|100) ;;
  *) echo "web.sh: PI_WEB_DEPS_CACHE_KEEP is a number of entries from 1 to 100, not '$cache_keep'" >&2; exit 2 ;;
esac
case "$cache_root" in
  /*|off) ;;
  *) cache_root="$PWD/$cache_root" ;;
esac

deps_key() {
  local script="${BASH_SOURCE[0]}" sources
  # each package by its .dsc: name, version, size and checksum (not the mirror)
  sources="$(apt-get "${apt_opts[@]}" source --print-uris "${libs[@]}" \
             | awk '$2 ~ /\.dsc$/ { print $2, $3, $4 }' | sort)"
  if [ "$(printf '%s\n' "$sources" | grep -c .)" -ne ${#libs[@]} ]; then
    echo "web.sh: the source lists do not name every library (${libs[*]}); remove $apt_dir to read them again" >&2
    return 1
  fi
  {
    echo "libraries:"
    echo "$sources"
    echo "emscripten: $(dpkg-query -W -f='${Version}' emscripten 2>/dev/null)"
    # the versions alone: a first run's notes about emscripten's own cache are not
    emcc -v 2>&1 | grep -E '^emcc |clang version|^Target:'
    cmake --version | head -n1
    echo "recipe:"
    sed -n '/^# --- the libraries/,/^# --- the cache/p' "$script"
  } | sha256sum | cut -c1-64
}

source "$here/web/tools/deps_cache.sh"
step "Reading Debian's source lists of the browser's libraries" "$logs/web-sources.log" update_lists
key="$(deps_key)"
step "The browser's libraries: SDL2, FreeType, SDL2_ttf, pugixml, nlohmann-json" "$logs/web-libs.log" \
  deps_cached "$cache_root" "$key" "$cache_keep" "$prefix" build_libs
grep -h -m1 "^The libraries " "$logs/web-libs.log" || true

# --- the game --------------------------------------------------------------------
# $PI_CMAKE_ARGS as for the other builds (CI's -DPI_WERROR=ON among them)
build_site() {
  # shellcheck disable=SC2086
  emcmake cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPI_WEB=ON \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" ${PI_CMAKE_ARGS:-}
  cmake --build "$out" -j"$jobs" --target planet-idle-site
}
step "Building the game for the browser (build-web/)" "$logs/web-build.log" build_site
echo "The site is in $out/site"

if [ "$test_deps" -eq 1 ]; then install_test_driver; fi
if [ "$serve" -eq 1 ]; then
  echo "Serving it at http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec node "$here/web/tools/serve.mjs" "$out/site" "$port"
fi
