#!/bin/sh
# Runs KVRemote with two simulated cameras, a 1024-family and a 640-family
# model, listed in its port tree. Closing KVRemote stops the simulators.
#
#   remote/kvremote-demo.sh [BUILD_DIR]      (default: build)
set -eu
build=${1:-build}
work=$(mktemp -d)
sims=""
cleanup() {
    for p in $sims; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

"$build/bin/kvsim" --model QS-D1024-80-CL-8 --serial 1500 >"$work/cam1024" 2>&1 &
sims="$sims $!"
"$build/bin/kvsim" --model QS-D640-33-CL-10 --serial 1501 >"$work/cam640" 2>&1 &
sims="$sims $!"
for f in cam1024 cam640; do
    for _ in $(seq 50); do
        [ -s "$work/$f" ] && break
        sleep 0.1
    done
done
port1024=$(head -n 1 "$work/cam1024")
port640=$(head -n 1 "$work/cam640")
echo "1024-family camera on $port1024, 640-family camera on $port640"
COMIO_PORTS="$port1024:$port640" "$build/bin/KVRemote"
