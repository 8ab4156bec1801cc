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
# The bot's runs (label balance: to the ending, and those that write the figures of
# docs/balance.md, a few minutes each) need only the game: they start as soon as it
# is built and play beside everything after, the other builds included.
step "Building the game (build/)" "$logs/build-game.log" \
  build RelWithDebInfo planet-idle -DPI_BUILD_TESTS=ON -DPI_BUILD_BENCH=ON
echo "The bot's runs start beside the rest (log: $logs/test-balance.log)"
start_tests "$here/build" "$logs/test-balance.log" -L balance -j2 "$@"
balance=$!
# a step that fails ends the command: the bot's runs end with it
trap 'kill "$balance" 2>/dev/null || true' EXIT
step "Building the tests and benchmarks (build/)" "$logs/build.log" \
  build RelWithDebInfo all -DPI_BUILD_TESTS=ON -DPI_BUILD_BENCH=ON

# The browser tests (label browser: each loads the page in its own Chromium, and
# together they take most of the suite's time) run beside the rest of the suite:
# started after it, they would be its long tail.
# The two share the cores: more tests at once than cores would make the tests that
# wait on the page's clock race each other.
browser_jobs=$(( jobs / 3 > 2 ? jobs / 3 : 2 ))
rest_jobs=$(( jobs - browser_jobs > 1 ? jobs - browser_jobs : 1 ))
echo "Running the tests of build/: the browser tests and the rest at once"
start_tests "$here/build" "$logs/test-browser.log" -L browser -j"$browser_jobs" "$@"
browser=$!
start_tests "$here/build" "$logs/test.log" -LE 'balance|browser' -j"$rest_jobs" "$@"
rest=$!
failed=0
for run in "rest $rest test.log The suite" "browser $browser test-browser.log The browser tests"; do
  read -r _ pid log title <<<"$run"
  rc=0
  wait "$pid" || rc=$?
  report_tests "$title" "$here/build" "$logs/$log" "$rc" || failed=1
done
if [ "$failed" -ne 0 ]; then
  # the bot's runs are waited for, so that nothing of this command plays on after it
  rc=0
  wait "$balance" || rc=$?
  report_tests "The bot's runs" "$here/build" "$logs/test-balance.log" "$rc" || true
  exit 1
fi

step "Building with the sanitizers (build-asan/)" "$logs/asan-build.log" build_sanitized
# under the sanitizers the run to the ending would take an hour; the release build
# plays it
run_tests "The suite under the sanitizers" "$here/build-asan" "$logs/test-asan.log" -LE balance -j"$jobs" "$@"
fuzz_all
rc=0
wait "$balance" || rc=$?
report_tests "The bot's runs" "$here/build" "$logs/test-balance.log" "$rc"
echo "All tests passed in $(seconds $((SECONDS - started)))"
