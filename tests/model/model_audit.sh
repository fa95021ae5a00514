#!/usr/bin/env bash
# The loader audit: does the asset check refuse exactly the models the player refuses? Each model of Assimp's
# glTF 2 test set (Debian's assimp-testmodels, packed as glb) and each mutated copy of the show's own models
# (make_audit_models) is put in the place of the room's tv.glb in a copy of BUILD's show, then checked with
# `quillfen --check-assets` and drawn with `quillfen --shot`. Prints one line per model whose two answers
# differ and a summary; fails when any differ, or when either crashes (a signal) instead of refusing.
# Usage: model_audit.sh BUILD [MUTANTS_PER_MODEL] [JOBS]; the files go to BUILD/model_audit/.
set -euo pipefail
build=$(cd "$1" && pwd)
mutants=${2:-20}
jobs=${3:-3}
gltf=/usr/share/assimp/models/glTF2
[[ -d $gltf ]] || { echo "model_audit: $gltf is missing: scripts/setup --audit installs it" >&2; exit 2; }
work=$build/model_audit
rm -rf "$work"
mkdir -p "$work/results"
"$build/tests/model/make_audit_models" "$work/models" "$gltf" "$build/assets" "$mutants"

audit_one() {
  local model=$1 build=$2 work=$3
  local name
  name=$(basename "$(dirname "$model")")-$(basename "$model" .glb)
  local show=$work/shows/$name
  mkdir -p "$show/assets"
  for file in "$build"/assets/*; do ln -s "$file" "$show/assets/"; done
  rm "$show/assets/tv.glb"
  cp "$model" "$show/assets/tv.glb"
  local check=0 shot=0
  "$build/quillfen" --show "$show" --check-assets >"$show/check.log" 2>&1 || check=$?
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1 timeout 120 \
    "$build/quillfen" --show "$show" --shot 1 "$show/shot.png" --size 64x36 >"$show/shot.log" 2>&1 || shot=$?
  echo "$name $check $shot" >"$work/results/$name"
  rm -rf "$show"
}
export -f audit_one
find "$work/models" -name '*.glb' | sort | xargs -P "$jobs" -I{} bash -c 'audit_one "$@"' _ {} "$build" "$work"

status=0
for set in outside mutated; do
  total=0 checkRefused=0 shotRefused=0 differ=0
  for result in "$work"/results/"$set"-*; do
    read -r name check shot <"$result"
    total=$((total + 1))
    [[ $check -ne 0 ]] && checkRefused=$((checkRefused + 1))
    [[ $shot -ne 0 ]] && shotRefused=$((shotRefused + 1))
    if [[ $((check == 0)) -ne $((shot == 0)) || $check -gt 2 || $shot -gt 2 ]]; then
      echo "model_audit: $name: --check-assets status $check, --shot status $shot"
      differ=$((differ + 1))
      status=1
    fi
  done
  echo "model_audit: $set: $total models, --check-assets refuses $checkRefused, --shot refuses $shotRefused," \
    "$differ differ or crash"
done
exit $status
