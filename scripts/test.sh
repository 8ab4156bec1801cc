#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (unit, behaviour and scenario tests).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages
build RelWithDebInfo
cd "$here/build"
ctest --output-on-failure -j"$(nproc)" "$@"
