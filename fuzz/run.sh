#!/usr/bin/env bash
# Runs every fuzz target of a build of this folder over its seeds (seeds/ and the
# inputs that once failed, regressions/) and then for a fixed number of new inputs
# from a fixed random seed, several targets at once. Each run's log is kept in
# BUILD/fuzz-logs/TARGET.log, a crashing input in BUILD/fuzz-crashes/; one line per
# target says how it went, and a target that failed shows its log's tail and the
# input that made it fail. Exits 1 when any target crashed, broke a check, hung or
# did not run.
#
#   fuzz/run.sh BUILD [TARGET...]
#
# PI_FUZZ_RUNS (default 100000) sets the new inputs of each target, PI_FUZZ_SEED
# (default 1) the random seed, PI_FUZZ_JOBS (default: the cores) how many targets
# run at once. With no TARGET every one runs.
set -uo pipefail
fuzz="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: fuzz/run.sh BUILD [TARGET...]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)" || exit 2
shift
runs="${PI_FUZZ_RUNS:-100000}"
seed="${PI_FUZZ_SEED:-1}"
jobs="${PI_FUZZ_JOBS:-$(nproc)}"

# target, its seeds, its dictionary, the longest input (the bound its reader keeps
# or a little past the seeds)
targets=(
  "fuzz_userinfo userinfo userinfo.dict 4096"
  "fuzz_tables tables tables.dict 8192"
  "fuzz_nrbf nrbf nrbf.dict 4096"
  "fuzz_store store store.dict 65536"
  "fuzz_savedgame savedgame savedgame.dict 4096"
  "fuzz_profile profile profile.dict 4096"
  "fuzz_leaderboards leaderboards leaderboards.dict 16384"
  "fuzz_scenario scenario scenario.dict 4096"
  "fuzz_recording recording recording.dict 4096"
  "fuzz_window window window.dict 4096"
  "fuzz_pictures pictures pictures.dict 8192"
  "fuzz_answers answers answers.dict 16384"
  "fuzz_script recording script.dict 4096"
  "fuzz_server_request server_request server_request.dict 8192"
  "fuzz_server_cloud server_cloud nrbf.dict 16384"
)

logs="$build/fuzz-logs"
crashes="$build/fuzz-crashes"
mkdir -p "$logs" "$crashes"

# run_one TARGET SEEDS DICT MAXLEN: one target from a fresh corpus (the same inputs
# every time), its output in its log, its status in TARGET.status.
run_one() {
  local name="$1" seeds="$2" dict="$3" maxlen="$4"
  local corpus="$build/fuzz-corpus/$name" log="$logs/$name.log" start
  rm -rf "$corpus" "$crashes/$name-"*
  mkdir -p "$corpus"
  local dirs=("$corpus" "$fuzz/seeds/$seeds")
  local regressions="$fuzz/regressions/${name#fuzz_}"
  [ -d "$regressions" ] && dirs+=("$regressions")
  start=$(date +%s)
  if [ ! -x "$build/$name" ]; then
    echo "$name was not built" > "$log"
    echo 127 > "$logs/$name.status"
    return
  fi
  "$build/$name" -runs="$runs" -seed="$seed" -dict="$fuzz/$dict" -max_len="$maxlen" -timeout=120 \
                 -print_final_stats=1 -artifact_prefix="$crashes/$name-" "${dirs[@]}" > "$log" 2>&1
  echo $? > "$logs/$name.status"
  echo $(($(date +%s) - start)) > "$logs/$name.seconds"
}

chosen=("$@")
picked=()
for t in "${targets[@]}"; do
  read -r name _ <<< "$t"
  if [ ${#chosen[@]} -eq 0 ] || [[ " ${chosen[*]} " == *" $name "* ]]; then picked+=("$t"); fi
done
if [ ${#picked[@]} -eq 0 ]; then
  echo "no such fuzz target: ${chosen[*]}" >&2
  exit 2
fi

stage_start=$(date +%s)
running=0
for t in "${picked[@]}"; do
  # shellcheck disable=SC2086
  run_one $t &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
for t in "${picked[@]}"; do
  read -r name _ <<< "$t"
  log="$logs/$name.log"
  status="$(cat "$logs/$name.status" 2>/dev/null || echo 127)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rss="$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)"
  cov="$(grep -ao 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)"
  secs="$(cat "$logs/$name.seconds" 2>/dev/null || echo '?')"
  if [ "$status" = 0 ]; then
    printf '%-18s ok      %8s runs  %-22s rss %5s MB  %4s s\n' "$name" "${execs:-?}" "${cov:-cov: ?}" "${rss:-?}" "$secs"
  else
    failed=1
    printf '%-18s FAILED  (exit %s, %s s)\n' "$name" "$status" "$secs"
  fi
done
for t in "${picked[@]}"; do
  read -r name _ <<< "$t"
  [ "$(cat "$logs/$name.status" 2>/dev/null || echo 127)" = 0 ] && continue
  echo
  echo "---- $name: the end of $logs/$name.log"
  tail -n 40 "$logs/$name.log"
  echo "---- $name: what failed"
  grep -a -m 8 -E 'check failed|ERROR: |runtime error|Assertion|SUMMARY|line: ' "$logs/$name.log" | cut -c1-400
  for c in "$crashes/$name-"*; do
    [ -e "$c" ] && echo "---- $name: the failing input is $c (run it again with $build/$name $c)"
  done
done
passed=0
for t in "${picked[@]}"; do
  read -r name _ <<< "$t"
  [ "$(cat "$logs/$name.status" 2>/dev/null || echo 127)" = 0 ] && passed=$((passed + 1))
done
echo "fuzz stage: ${#picked[@]} targets, $(($(date +%s) - stage_start)) s"
echo "fuzz: $passed passed, $((${#picked[@]} - passed)) failed"
exit "$failed"
