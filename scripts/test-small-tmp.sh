#!/usr/bin/env bash
# Runs a built suite as scripts/test.sh does, but where /tmp is a small tmpfs, as on systems that
# mount /tmp at half the memory: in a mount namespace of its own, so that the machine's /tmp is
# left alone. The tests mount their FUSE disks and pools inside it.
#   bash scripts/test-small-tmp.sh [build folder] [size, default 2G; "none": the machine's /tmp]
# Prints the cases that were skipped, and why, once the suite is done. Needs the superuser.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build}")
size=${2:-2G}
jobs=$(nproc)
jobs=$((jobs > 4 ? 4 : jobs))
log=$(mktemp "$build/small-tmp-XXXXXX.log")

suite() {
  set -euo pipefail
  if [ "$size" != "none" ]; then mount -t tmpfs -o "size=$size" tmpfs /tmp; fi
  df -h /tmp
  scratch=$(mktemp -d /tmp/maravel-test-XXXXXX)
  chmod 711 "$scratch"
  mkdir -p "$scratch/home" "$scratch/config" "$scratch/tmp"
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch/tmp"
  export QT_QPA_PLATFORM=offscreen
  # The most the tmpfs held, sampled every half second.
  (peak=0; while [ "$size" != "none" ] && sleep 0.5; do
     used=$(df --output=used -k /tmp | tail -n 1)
     if [ "$used" -gt "$peak" ]; then peak=$used; echo "$peak" > "$log.peak"; fi
   done) &
  local sampler=$! start=$SECONDS status=0
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 -V > "$log" 2>&1 || status=$?
  kill "$sampler"
  echo "== tests: $((SECONDS - start)) s, exit $status"
  if [ -f "$log.peak" ]; then echo "== /tmp held at most $(($(cat "$log.peak") / 1024)) MB"; rm -f "$log.peak"; fi
  rm -rf "$scratch"
  return "$status"
}
export -f suite
export build size jobs log

status=0
unshare -m --propagation private bash -c suite || status=$?
sed -n '/% tests passed/,$p' "$log"
# Each skipped case and the reason it gave (the lines from "Skipped" on, in its shard's output).
echo "== skipped:"
awk '{ n = $1; line = substr($0, length(n) + 2) }
     line ~ /: Skipped$/ { why[n] = ""; open[n] = 1; next }
     open[n] && line ~ /^\[  SKIPPED \] / { sub(/ \([0-9]+ ms\)$/, "", line); print substr(line, 14) ":" why[n]; open[n] = 0; next }
     open[n] && line != "" { why[n] = why[n] " " line }' "$log" | sort
# Cases that ran but left out some of what they try (a disk or a layer that could not be had).
echo "== partly tried:"
sed -n 's/^[0-9]*: //p' "$log" | grep -E '^\[ +(NOTE|SKIPPED) +\] ' |
  grep -vE '\] [^ ]+( \([0-9]+ ms\))?$|listed below:$' | sort | uniq -c || true
echo "== whole output: $log"
exit "$status"
