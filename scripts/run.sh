#!/usr/bin/env bash
# Installs what is needed, builds, starts two simulated cameras (a 1024-family and
# a 640-family model) on pseudo-terminals and opens KVRemote on them. Without a
# display (or without the GUI) it shows the simulated 1024 camera with kvctl
# instead. The simulators stop when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)"

bin=build/bin
rundir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$rundir"
}
trap cleanup EXIT INT TERM

# Starts one simulator and prints the port it serves.
start_sim() {
  local model=$1 out=$rundir/$2.out
  "$bin/kvsim" --model "$model" > "$out" 2>"$rundir/$2.err" &
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$out" ] && { head -n 1 "$out"; return 0; }
    sleep 0.05
  done
  echo "kvsim did not start for $model:" >&2
  cat "$rundir/$2.err" >&2
  return 1
}

ports=()
ports+=("$(start_sim QS-D1024-160-CL-8 cam1024)")
if port640=$(start_sim QS-D640-66-CL-10 cam640 2>/dev/null); then ports+=("$port640"); fi
export COMIO_PORTS
COMIO_PORTS=$(IFS=:; echo "${ports[*]}")
echo "Simulated cameras: ${ports[*]}"

if [ -n "${DISPLAY:-}" ] && [ -x "$bin/KVRemote" ]; then
  "$bin/KVRemote"
else
  [ -n "${DISPLAY:-}" ] || echo "No display: showing the simulated camera with kvctl."
  "$bin/kvctl" ports
  "$bin/kvctl" -p "${ports[0]}" info
fi
