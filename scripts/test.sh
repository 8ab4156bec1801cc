#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (unit, behaviour, scenario and crash
# tests) twice: the ordinary build in build/, then a clang build with the address and
# undefined-behaviour sanitizers, float-cast and integer checks and the assertions of
# programming errors in build-asan/, where
# any report fails the test that made it. Arguments go to both ctest runs.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages clang libclang-rt-dev
build RelWithDebInfo
(cd "$here/build" && ctest --output-on-failure -j"$(nproc)" "$@")
build_sanitized
cd "$here/build-asan"
ctest --output-on-failure -j"$(nproc)" "$@"
