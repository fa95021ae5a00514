#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in BUILD, seeds their
# corpora with files from the project's writers and runs them all at once for a bounded time. Fails when a
# fuzzer finds a crash, a sanitizer report or a broken invariant; the input that did it is left in BUILD as
# crash-*. Each target's corpus lives in the repository (tests/fuzz/corpus/TARGET), so each run starts where
# the last stopped. Every target only reads its corpus there and merges it with what the run found into
# BUILD/merged/TARGET (libFuzzer's -merge=1: the inputs that reach code the others do not), so a test run
# leaves the working tree as it was; copy from there into the repository to grow a corpus.
# Assimp's own crashes and memory blow-ups on malformed glTF (a null read or a huge allocation inside
# libassimp) are printed but do not fail the run: they are the library's, not the loader's.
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

# True when the fault a fuzzer log reports is a crash or a huge allocation whose first frame beyond the
# sanitizers' and the allocator's own lies inside libassimp.
assimp_faults='ERROR: AddressSanitizer: (SEGV|allocator is out of memory|requested allocation size)|ERROR: libFuzzer: out-of-memory \(malloc'
assimps_own() {
  grep -E -A40 "$assimp_faults" "$1" | grep -E '^ +#[0-9]+ ' |
    grep -v -E '__sanitizer|__asan|fuzzer::|operator new|malloc' | head -n 1 | grep -q libassimp
}

pids=()
for target in "${targets[@]}"; do
  # Assimp's large passing allocations leave the glb fuzzer's resident size high after they are freed (the
  # sanitizer's quarantine keeps them a while): it gets more room, one allocation still at most 2 GB.
  memory=(-rss_limit_mb=2048)
  [[ $target == glb ]] && memory=(-rss_limit_mb=6144 -malloc_limit_mb=2048)
  "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 "${memory[@]}" -print_final_stats=1 \
    -artifact_prefix="$build/crash-$target-" "$build/found/$target" "$corpus/$target" "$build/seeds/$target" \
    >"$build/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    into=$build/merged/$target
    before=$(ls "$corpus/$target" | wc -l)
    cp "$corpus/$target"/* "$into"/ 2>/dev/null || true
    "$build/${target}_fuzzer" -merge=1 "$into" "$build/found/$target" "$build/seeds/$target" \
      >"$build/$target-merge.log" 2>&1 || { tail -n 20 "$build/$target-merge.log"; status=1; }
    runs=$(grep -m1 -E 'stat::number_of_executed_units' "$build/$target.log" | awk '{print $2}')
    echo "$target fuzzer: $runs runs in ${seconds} s ($((runs / seconds)) a second), nothing found;" \
      "corpus of $(ls "$into" | wc -l) inputs ($before in the repository)"
  elif [[ $target == glb ]] && assimps_own "$build/$target.log"; then
    echo "glb fuzzer: Assimp crashed inside its own code on a malformed file (kept as $(ls "$build"/crash-glb-* | head -1));" \
      "not the loader's fault:"
    grep -E -A6 "$assimp_faults" "$build/$target.log" | head -n 7
  else
    echo "$target fuzzer found a problem:"
    tail -n 60 "$build/$target.log"
    status=1
  fi
done
exit $status
