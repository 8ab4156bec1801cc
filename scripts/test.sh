#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (unit, behaviour, scenario, crash and
# browser tests): first the web build (build-web/, with the browser tests' driver),
# then the ordinary build in build/, whose suite also runs the browser tests in
# Debian's Chromium, then a clang build with the address and undefined-behaviour
# sanitizers, float-cast and integer checks and the assertions of programming errors
# in build-asan/, where any report fails the test that made it, and last the fuzz
# targets in build-fuzz/, each over its seeds and a fixed number of new inputs. The
# bot's run to the ending (label balance) runs beside the release suite, not under
# the sanitizers. Arguments go to every ctest run.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${TEST_PACKAGES[@]}"
"$here/scripts/web.sh" --no-serve --test-deps
build RelWithDebInfo all -DPI_BUILD_TESTS=ON -DPI_BUILD_BENCH=ON
# the bot's run to the ending (label balance, about three minutes on one core) starts
# first and runs beside the rest of the suite
(cd "$here/build" && ctest --output-on-failure -L balance "$@") > "$here/build/balance-test.log" 2>&1 &
balance=$!
(cd "$here/build" && ctest --output-on-failure -j"$(nproc)" -LE balance "$@") || suite=$?
wait "$balance" || balance_failed=$?
cat "$here/build/balance-test.log"
if [ -n "${suite:-}" ] || [ -n "${balance_failed:-}" ]; then exit 1; fi
build_sanitized
cd "$here/build-asan"
# under the sanitizers the run to the ending would take an hour; the release build
# above has played it
ctest --output-on-failure -j"$(nproc)" -LE balance "$@"
cd "$here"
fuzz_all
