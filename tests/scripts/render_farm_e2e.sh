#!/usr/bin/env bash
# scripts/render-farm end to end on a one-node Slurm cluster of the test's own: munged, slurmctld and slurmd
# started here on a throwaway configuration and key in a temporary folder (Debian's slurm-wlm and munge,
# installed first when they are missing and this is root with apt), the show's export submitted as three
# parts and their join, and the joined file checked against a one-process export of the same span: the frame
# count, each stream's length, the sound to the sample, and every picture within the encoder's variation.
# Skipped (status 77, one line) where the cluster cannot start. Every wait has a time limit; the daemons and
# the jobs are ended on every way out.
#
# usage: render_farm_e2e.sh SOURCE_DIR PLAYER SHOW_DIR
set -euo pipefail
source=$1
player=$2
show=$3

skip() {
  echo "render-farm test skipped: $*"
  exit 77
}

if ! command -v slurmctld >/dev/null || ! command -v slurmd >/dev/null || ! command -v munged >/dev/null; then
  [[ $(id -u) -eq 0 ]] || skip "slurm-wlm and munge are not installed, and installing them needs root"
  command -v apt-get >/dev/null || skip "slurm-wlm and munge are not installed, and there is no apt-get"
  DEBIAN_FRONTEND=noninteractive timeout 600 apt-get install -y -qq --no-install-recommends slurm-wlm munge \
    >/dev/null 2>&1 || skip "slurm-wlm and munge could not be installed"
fi
# The test's slurmd runs jobs as the user it runs as, and munged and slurmctld check their files' owners.
[[ $(id -u) -eq 0 ]] || skip "a Slurm cluster of the test's own needs root (SlurmUser and SlurmdUser root)"

work=$(mktemp -d "${TMPDIR:-/tmp}/quillfen-render-farm.XXXXXX")
chmod 700 "$work"
daemons=()
stopCluster() {
  if [[ -n ${SLURM_CONF:-} ]]; then
    timeout 10 scancel --user=root --quiet 2>/dev/null || true
  fi
  # Ended by their ids, newest first: slurmd, slurmctld, munged.
  for ((i = ${#daemons[@]} - 1; i >= 0; --i)); do
    kill "${daemons[i]}" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "${daemons[i]}" 2>/dev/null || break; sleep 0.1; done
    kill -9 "${daemons[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stopCluster EXIT

mkdir -p "$work/munge" "$work/state" "$work/spool" "$work/out"
chmod 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
munged -F -f --key-file="$work/munge/munge.key" --socket="$work/munge/socket" --pid-file="$work/munge/pid" \
  --log-file="$work/munge/log" --seed-file="$work/munge/seed" >/dev/null 2>&1 &
daemons+=($!)
for _ in $(seq 50); do [[ -S $work/munge/socket ]] && break; sleep 0.1; done
[[ -S $work/munge/socket ]] || skip "munged did not start: $(tail -n 3 "$work/munge/log" 2>/dev/null)"

# Ports of this run's own, so that two runs (or a cluster of the machine's) never meet.
port=$((20000 + RANDOM % 20000))
cat >"$work/slurm.conf" <<CONF
ClusterName=quillfentest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmUser=root
SlurmdUser=root
ReturnToService=2
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SlurmdParameters=config_overrides
NodeName=quillfen-node NodeHostname=$(hostname) NodeAddr=127.0.0.1 CPUs=3 State=UNKNOWN
PartitionName=quillfen Nodes=quillfen-node Default=YES MaxTime=10 State=UP
CONF
export SLURM_CONF=$work/slurm.conf
slurmctld -D -f "$SLURM_CONF" >/dev/null 2>&1 &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" -N quillfen-node >/dev/null 2>&1 &
daemons+=($!)
for _ in $(seq 60); do
  [[ $(timeout 5 sinfo -h -o %t 2>/dev/null) == idle ]] && break
  sleep 0.5
done
[[ $(timeout 5 sinfo -h -o %t 2>/dev/null) == idle ]] ||
  skip "the test's Slurm cluster did not come up: $(tail -n 3 "$work/slurmctld.log" "$work/slurmd.log" 2>/dev/null)"

# Two threads a part for the GL, as the machine is shared.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_VIDEODRIVER=offscreen DISPLAY=
span=(--size 320x180 --fps 30 --from 2 --to 5)
started=$(date +%s.%N)
timeout 300 "$source/scripts/render-farm" --show "$show" --output "$work/out/farm.mp4" --parts 3 \
  --player "$player" "${span[@]}" --wait --keep-parts || {
  echo "render-farm failed; the jobs' logs:"
  tail -n 20 "$work/out/farm.mp4.parts"/*.log 2>/dev/null || true
  exit 1
}
farmSeconds=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
[[ -f $work/out/farm.mp4 ]] || {
  echo "no joined file; the jobs' logs:"
  tail -n 20 "$work/out/farm.mp4.parts"/*.log 2>/dev/null || true
  exit 1
}
# Each job's summary line: its frames, and the rate it drew and encoded them at.
for log in "$work/out/farm.mp4.parts"/part-*.log "$work/out/farm.mp4.parts/join.log"; do
  echo "$(basename "$log"): $(grep -E '[0-9]+ frames, ' "$log" | tail -n 1)"
done

started=$(date +%s.%N)
(cd "$show" && timeout 300 "$player" --capture "$work/out/one.mp4" --jobs 1 "${span[@]}" >/dev/null 2>&1)
oneSeconds=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')

probe() {
  ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,nb_read_frames:format=duration \
    -of compact=p=0 "$1"
}
# Each stream's end as its packets say: the last one's time and length.
ends() {
  ffprobe -v error -show_entries packet=codec_type,pts_time,duration_time -of csv=p=0 "$1" |
    awk -F, '{ e = $2 + $3; if (e > end[$1]) end[$1] = e } END { printf "video %.6f audio %.6f\n", end["video"], end["audio"] }'
}
sound() { ffmpeg -v error -i "$1" -map 0:a -f s16le - | md5sum | cut -d' ' -f1; }
lowestPsnr() {
  ffmpeg -v error -i "$1" -i "$2" -lavfi '[0:v][1:v]psnr=stats_file=-' -f null - |
    sed 's/.*psnr_avg:\([^ ]*\).*/\1/' | sed 's/inf/1000/' | sort -g | head -n 1
}

echo "farm (3 parts and the join): ${farmSeconds} s; one process: ${oneSeconds} s; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "farm.mp4: $(probe "$work/out/farm.mp4" | tr '\n' ' ')"
echo "one.mp4:  $(probe "$work/out/one.mp4" | tr '\n' ' ')"
farmEnds=$(ends "$work/out/farm.mp4")
oneEnds=$(ends "$work/out/one.mp4")
echo "stream ends: farm $farmEnds; one $oneEnds"
psnr=$(lowestPsnr "$work/out/one.mp4" "$work/out/farm.mp4")
echo "lowest PSNR of a frame: $psnr dB"

failed=0
frames() { probe "$1" | sed -n 's/.*codec_type=video|nb_read_frames=\([0-9]*\).*/\1/p'; }
[[ $(frames "$work/out/farm.mp4") == 90 && $(frames "$work/out/one.mp4") == 90 ]] || { echo "not 90 frames each"; failed=1; }
[[ $farmEnds == "$oneEnds" ]] || { echo "the streams' lengths differ"; failed=1; }
[[ $(sound "$work/out/farm.mp4") == $(sound "$work/out/one.mp4") ]] || { echo "the sound differs"; failed=1; }
awk -v p="$psnr" 'BEGIN { exit !(p > 35) }' || { echo "a picture is off: $psnr dB"; failed=1; }
exit $failed
