#!/usr/bin/env bash
# Sets up, builds and starts Planet Idle in its window: only the game is built, and
# only the packages playing needs are installed (no test or benchmark libraries).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages
step "Building the game (build/)" "$logs/build.log" build RelWithDebInfo planet-idle -DPI_BUILD_TESTS=OFF -DPI_BUILD_BENCH=OFF
exec "$here/build/planet-idle" "$@"
