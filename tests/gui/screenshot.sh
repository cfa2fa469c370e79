#!/bin/sh
# Screenshot of the KVRemote main window with an opened camera, under Xvfb.
#
#   tests/gui/screenshot.sh BUILD_DIR [OUT.png]
#
# Starts two simulated 1024-family cameras (the first a prototype, serial 999,
# so the tree shows its bold model name on red) and a simulated 640-family
# camera, runs KVRemote with the three ports listed and the two 1024-family
# cameras opened, and grabs the screen once the window is up.
set -eu
build=${1:?usage: screenshot.sh BUILD_DIR [OUT.png]}
out=${2:-kvremote-main.png}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
work=$(mktemp -d)
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# start_sim NAME ARGS...: starts kvsim in this shell (so its pid is kept for
# the clean-up) with its output in $work/NAME.out.
start_sim() {
    name=$1; shift
    "$build/bin/kvsim" "$@" >"$work/$name.out" 2>&1 &
    pids="$pids $!"
}
# port_of NAME: the port kvsim printed on its first line.
port_of() {
    for _ in $(seq 50); do
        [ -s "$work/$1.out" ] && break
        sleep 0.1
    done
    head -n 1 "$work/$1.out"
}

start_sim cam1024 --model QS-D1024-80-CL-8 --serial 999
start_sim cam1024b --model QS-D1024-160-CL-8 --serial 1500
start_sim cam640 --type 50 --serial 1501
port1=$(port_of cam1024)
port2=$(port_of cam1024b)
port3=$(port_of cam640)

cat >"$work/run.sh" <<INNER
#!/bin/sh
HOME="$work" COMIO_PORTS="$port1:$port2:$port3" "$build/bin/KVRemote" --batch --open "$port1,$port2" >"$work/kvremote.out" 2>&1 &
app=\$!
for _ in \$(seq 100); do
    grep -q '^ready' "$work/kvremote.out" 2>/dev/null && break
    sleep 0.1
done
sleep 1
import -window root "$out"
kill \$app
wait \$app 2>/dev/null || true
INNER
chmod +x "$work/run.sh"
xvfb-run -a -s "-screen 0 640x480x24" "$work/run.sh"
cat "$work/kvremote.out"
echo "screenshot: $out"
