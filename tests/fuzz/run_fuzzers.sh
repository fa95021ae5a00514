#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in BUILD, seeds their
# corpora with files from the project's writers and runs them all at once for a bounded time. Fails when a
# fuzzer finds a crash, a sanitizer report or a broken invariant; the input that did it is left in BUILD as
# crash-*. Each target's corpus lives in the repository (tests/fuzz/corpus/TARGET), so each run starts where
# the last stopped. Every target only reads its corpus there and merges it with what the run found into
# BUILD/merged/TARGET (libFuzzer's -merge=1: the inputs that reach code the others do not), so a test run
# leaves the working tree as it was; copy from there into the repository to grow a corpus.
# A run that stops before its time fails, whatever stopped it: the glb fuzzer gives Assimp only what the
# model check passes, as the player does, so a crash inside Assimp there is one the player can meet too.
# Usage: run_fuzzers.sh SOURCE_DIR BUILD_DIR [SECONDS]
set -euo pipefail
source_dir=$1
build=$2
seconds=${3:-20}

cmake -S "$source_dir/tests/fuzz/standalone" -B "$build" -DQUILLFEN_SOURCE="$source_dir" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }

corpus=$source_dir/tests/fuzz/corpus
targets=(track pack timeline arrangement score ogg glb)
rm -rf "$build/found" "$build/seeds" "$build/merged" "$build"/crash-*
for target in "${targets[@]}"; do
  mkdir -p "$build/seeds/$target" "$build/found/$target" "$build/merged/$target" "$corpus/$target"
done
"$build/fuzz_seeds" "$build/seeds/track" "$build/seeds/pack"
"$build/media_seeds" "$build/seeds/ogg" "$build/seeds/glb"
export LSAN_OPTIONS=suppressions=$source_dir/tests/fuzz/lsan.supp

pids=()
for target in "${targets[@]}"; do
  "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/crash-$target-" "$build/found/$target" "$corpus/$target" "$build/seeds/$target" \
    >"$build/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  fuzzer_status=0
  wait "${pids[$i]}" || fuzzer_status=$?
  # libFuzzer ends a bounded run with "Done N runs in T second(s)"; a run without it, or shorter, stopped
  # early (a crash, a sanitizer's report, an exit inside the target), whatever its status says.
  ran=$(sed -n -E 's/^Done [0-9]+ runs in ([0-9]+) second.*/\1/p' "$build/$target.log" | tail -n 1)
  runs=$(grep -m1 -E 'stat::number_of_executed_units' "$build/$target.log" | awk '{print $2}')
  if [[ $fuzzer_status -ne 0 || -z $ran || $ran -lt $seconds ]]; then
    echo "$target fuzzer stopped early (status $fuzzer_status, after ${ran:-an unknown number of} s of $seconds," \
      "${runs:-an unknown number of} runs); the input that did it, if any: $(ls "$build"/crash-"$target"-* 2>/dev/null | head -n 1)"
    tail -n 60 "$build/$target.log"
    status=1
  else
    echo "$target fuzzer: $runs runs in $ran s ($((runs / ran)) a second), nothing found"
  fi
  # What the run found is merged whatever its end: the inputs that reached new code stay useful, and the one
  # that stopped it is kept apart as crash-*.
  into=$build/merged/$target
  before=$(ls "$corpus/$target" | wc -l)
  cp "$corpus/$target"/* "$into"/ 2>/dev/null || true
  # The merge runs every input again: one that crashes is written beside the run's, never into the working
  # directory.
  if "$build/${target}_fuzzer" -merge=1 -rss_limit_mb=2048 -artifact_prefix="$build/crash-$target-merge-" \
    "$into" "$build/found/$target" "$build/seeds/$target" \
    >"$build/$target-merge.log" 2>&1; then
    echo "$target fuzzer: corpus of $(ls "$into" | wc -l) inputs ($before in the repository)"
  else
    echo "$target fuzzer: the merge into $into failed:"
    tail -n 20 "$build/$target-merge.log"
    status=1
  fi
done
exit $status
