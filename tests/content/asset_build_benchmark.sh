#!/usr/bin/env bash
# The content build's times in a configured build folder, printed as figures (run by hand, never by ctest):
# the target show_assets built after each kind of change, the steps it ran named beside the time. The
# changes are made to this source tree and put back on any exit: a comment appended to one model builder
# (scenes/burger/burger_models.cpp, so its object, its folder's step program and that step), to the score and
# to one choreography file; after each, the file is restored and the build brought back up to date, untimed.
# Last, for comparison, the whole show at once by make_show_assets, what every change cost before the cache.
#
#   tests/content/asset_build_benchmark.sh [BUILD]        (default: build/ beside tests/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
[[ -f $build/CMakeCache.txt ]] || {
  echo "asset_build_benchmark: $build is no configured build folder" >&2
  exit 2
}
changed=(scenes/burger/burger_models.cpp content/music/house99.score content/choreography/burger.timeline)
saved=$(mktemp -d)
log=$saved/build.log
for file in "${changed[@]}"; do
  mkdir -p "$saved/$(dirname "$file")"
  cp -p "$root/$file" "$saved/$file"
done
restore() {
  for file in "${changed[@]}"; do
    cmp -s "$saved/$file" "$root/$file" || cp "$saved/$file" "$root/$file"
  done
  rm -rf "$saved"
}
trap restore EXIT

build_assets() {
  cmake --build "$build" --target show_assets -j"$(nproc)" -- --no-print-directory >"$log" 2>&1 || {
    cat "$log" >&2
    exit 1
  }
}

seconds_since() {
  awk -v from="$1" -v to="$EPOCHREALTIME" 'BEGIN { printf "%7.1f s", to - from }'
}

# The time of one build of the assets, and the steps it ran, from make's lines for them (content/).
timed() {
  local what=$1 start steps
  start=$EPOCHREALTIME
  build_assets
  steps=$(sed -n -e 's/.*Making the models and pictures of \(scenes\/.*\)/\1/p' \
    -e 's/.*Compiling the show.s choreography.*/tracks/p' -e 's/.*Making the show.s music.*/music/p' \
    -e 's/.*Writing the show into .*/assembly/p' "$log" | paste -sd' ' -)
  printf '%-34s %s   %s\n' "$what" "$(seconds_since "$start")" "${steps:-nothing run}"
}

# One change: a comment appended, the build timed, the file put back and the build brought up to date.
change() {
  local what=$1 file=$2 comment=$3
  echo "$comment" >>"$root/$file"
  timed "$what"
  cp "$saved/$file" "$root/$file"
  build_assets
}

echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
build_assets
rm -rf "$build/show_cache" "$build/assets"
timed "clean asset build"
timed "no change"
change "one model builder (burger)" scenes/burger/burger_models.cpp "// a comment for the benchmark"
change "the score" content/music/house99.score "# a comment for the benchmark"
change "one choreography file (burger)" content/choreography/burger.timeline "# a comment for the benchmark"

whole=$(mktemp -d)
start=$EPOCHREALTIME
"$build/tools/show_assets/make_show_assets" --score "$root/content/music/house99.score" \
  "$root/content/choreography/arrangement.txt" "$whole/assets" 2>/dev/null
printf '%-34s %s\n' "make_show_assets, the whole show" "$(seconds_since "$start")"
rm -rf "$whole"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
