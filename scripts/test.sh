#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (unit, behaviour, scenario, crash and
# browser tests): first every missing Debian package at once, then the web build
# (build-web/, with the browser tests' driver), then the ordinary build in build/,
# whose suite also runs the browser tests in Debian's Chromium, then a clang build
# with the address and undefined-behaviour sanitizers, float-cast and integer checks
# and the assertions of programming errors in build-asan/, where any report fails the
# test that made it, and last the fuzz targets in build-fuzz/, each over its seeds and
# a fixed number of new inputs. Each step prints a line and keeps its output in
# build/logs/. Arguments go to every ctest run.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
started=$SECONDS
ensure_packages "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
"$here/scripts/web.sh" --no-serve --test-deps
step "Building the game, its tests and benchmarks (build/)" "$logs/build.log" \
  build RelWithDebInfo all -DPI_BUILD_TESTS=ON -DPI_BUILD_BENCH=ON

# Three runs at once, the longest first: the bot's run to the ending (label balance,
# a few minutes on one core), the browser tests (label browser: each loads the page in
# its own Chromium, and together they take most of the suite's time) and the rest.
# Started after the rest, the browser tests would be its long tail.
browser_jobs=$(( jobs / 3 > 2 ? jobs / 3 : 2 ))
echo "Running the tests of build/: the bot's run to the ending, the browser tests and the rest at once"
start_tests "$here/build" "$logs/test-balance.log" -L balance "$@"
balance=$!
start_tests "$here/build" "$logs/test-browser.log" -L browser -j"$browser_jobs" "$@"
browser=$!
start_tests "$here/build" "$logs/test.log" -LE 'balance|browser' -j"$jobs" "$@"
rest=$!
failed=0
for run in "rest $rest test.log The suite" "browser $browser test-browser.log The browser tests" \
           "balance $balance test-balance.log The bot's run to the ending"; do
  read -r _ pid log title <<<"$run"
  rc=0
  wait "$pid" || rc=$?
  report_tests "$title" "$here/build" "$logs/$log" "$rc" || failed=1
done
[ "$failed" -eq 0 ] || exit 1

step "Building with the sanitizers (build-asan/)" "$logs/asan-build.log" build_sanitized
# under the sanitizers the run to the ending would take an hour; the release build
# above has played it
run_tests "The suite under the sanitizers" "$here/build-asan" "$logs/test-asan.log" -LE balance -j"$jobs" "$@"
fuzz_all
echo "All tests passed in $(seconds $((SECONDS - started)))"
