#!/usr/bin/env bash
# Builds the track and pack fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# BUILD, seeds their corpora with files from the project's writers and runs both for a bounded time. Fails
# when either fuzzer finds a crash, a sanitizer report or a broken invariant; the input that did it is left
# in BUILD as crash-*. The corpora live in the repository (tests/fuzz/corpus/track and pack), so each run
# starts where the last stopped: a run reads them, collects what it finds in BUILD, and merges back only the
# inputs that reach code the corpus did not (libFuzzer's -merge=1), which keeps the corpus small. Commit
# what a run added.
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
rm -rf "$build/found"
mkdir -p "$build/seeds/track" "$build/seeds/pack" "$build/found/track" "$build/found/pack" "$corpus/track" \
  "$corpus/pack"
"$build/fuzz_seeds" "$build/seeds/track" "$build/seeds/pack"

pids=()
for target in track pack; do
  "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/crash-$target-" "$build/found/$target" "$corpus/$target" "$build/seeds/$target" \
    >"$build/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in 0 1; do
  target=$([[ $i -eq 0 ]] && echo track || echo pack)
  if wait "${pids[$i]}"; then
    before=$(ls "$corpus/$target" | wc -l)
    "$build/${target}_fuzzer" -merge=1 "$corpus/$target" "$build/found/$target" "$build/seeds/$target" \
      >"$build/$target-merge.log" 2>&1 || { tail -n 20 "$build/$target-merge.log"; status=1; }
    echo "$target fuzzer: $(grep -m1 -E 'stat::number_of_executed_units' "$build/$target.log" | awk '{print $2}') runs," \
      "nothing found; corpus of $(ls "$corpus/$target" | wc -l) inputs ($before before)"
  else
    echo "$target fuzzer found a problem:"
    tail -n 60 "$build/$target.log"
    status=1
  fi
done
exit $status
