#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (unit, behaviour, scenario, crash and
# browser tests): first the web build (build-web/, with the browser tests' driver),
# then the ordinary build in build/, whose suite also runs the browser tests in
# Debian's Chromium, then a clang build with the address and undefined-behaviour
# sanitizers, float-cast and integer checks and the assertions of programming errors
# in build-asan/, where any report fails the test that made it. Arguments go to both
# ctest runs.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${TEST_PACKAGES[@]}"
"$here/scripts/web.sh" --no-serve --test-deps
build RelWithDebInfo all -DPI_BUILD_TESTS=ON -DPI_BUILD_BENCH=ON
(cd "$here/build" && ctest --output-on-failure -j"$(nproc)" "$@")
build_sanitized
cd "$here/build-asan"
ctest --output-on-failure -j"$(nproc)" "$@"
