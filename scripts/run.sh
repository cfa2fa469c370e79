#!/usr/bin/env bash
# Installs what is needed, builds, starts two simulated cameras (a 1024-family and
# a 640-family model) on pseudo-terminals and opens both in one KVRemote. Without
# a display (or without the GUI) it shows both cameras with kvctl instead. The
# simulators stop when the program ends.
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

# Starts one simulator in this shell (so that its pid is kept for the clean-up).
start_sim() {
  "$bin/kvsim" --model "$1" > "$rundir/$2.out" 2> "$rundir/$2.err" &
  pids+=($!)
}
# The port a simulator serves: the first line it prints.
port_of() {
  for _ in $(seq 100); do
    [ -s "$rundir/$1.out" ] && { head -n 1 "$rundir/$1.out"; return 0; }
    sleep 0.05
  done
  echo "kvsim did not start:" >&2
  cat "$rundir/$1.err" >&2
  return 1
}

start_sim QS-D1024-160-CL-8 cam1024
start_sim QS-D640-66-CL-10 cam640
ports=("$(port_of cam1024)" "$(port_of cam640)")
export COMIO_PORTS
COMIO_PORTS=$(IFS=:; echo "${ports[*]}")
echo "Simulated cameras: ${ports[*]}"

if [ -n "${DISPLAY:-}" ] && [ -x "$bin/KVRemote" ]; then
  "$bin/KVRemote" --open "$(IFS=,; echo "${ports[*]}")"
else
  [ -n "${DISPLAY:-}" ] || echo "No display: showing the simulated cameras with kvctl."
  "$bin/kvctl" ports --probe
  for port in "${ports[@]}"; do
    echo
    "$bin/kvctl" -p "$port" info
  done
fi
