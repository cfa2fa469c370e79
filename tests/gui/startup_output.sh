#!/bin/sh
# KVRemote started as a person starts it: "--help" prints the usage and ends
# with 0 without needing a display; without a display (none named, or one
# that cannot be opened) it says so in one line;
# under Xvfb, with a camera opened and the main window at its smallest stored
# size, it prints nothing on standard output and no toolkit warning.
#   startup_output.sh KVRemote kvsim
set -u
app=$1
kvsim=$2
home=$(mktemp -d)
sim=
cleanup() {
    [ -n "$sim" ] && kill "$sim" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "$1"; shift; for f in "$@"; do echo "--- $f:"; cat "$f"; done; exit 1; }

# --help: the usage on standard output, exit 0, also without a display.
env -u DISPLAY -u WAYLAND_DISPLAY "$app" --help >"$home/out" 2>"$home/err"
rc=$?
[ $rc -eq 0 ] || fail "--help ended with $rc" "$home/out" "$home/err"
grep -q '^Usage: KVRemote' "$home/out" || fail "--help printed no usage" "$home/out"
grep -q -- '--configure' "$home/out" || fail "--help does not list --configure" "$home/out"
[ -s "$home/err" ] && fail "--help wrote to standard error" "$home/err"

# No display: one line on standard error, nothing on standard output, failure.
env -u DISPLAY -u WAYLAND_DISPLAY "$app" >"$home/out" 2>"$home/err"
rc=$?
[ $rc -ne 0 ] || fail "started without a display"
[ -s "$home/out" ] && fail "wrote to standard output without a display" "$home/out"
[ "$(wc -l <"$home/err")" -eq 1 ] || fail "expected one line on standard error" "$home/err"
grep -q 'cannot open the display' "$home/err" || fail "the line does not say the display is missing" "$home/err"

# A display that is named but cannot be opened: the same, naming it.
env -u WAYLAND_DISPLAY DISPLAY=:4093 "$app" >"$home/out" 2>"$home/err"
rc=$?
[ $rc -ne 0 ] || fail "started on a display that does not exist"
[ -s "$home/out" ] && fail "wrote to standard output without a display" "$home/out"
[ "$(wc -l <"$home/err")" -eq 1 ] || fail "expected one line on standard error" "$home/err"
grep -q 'cannot open the display :4093' "$home/err" || fail "the line does not name the display" "$home/err"

# A start with a camera opened, in the smallest window the stored geometry
# allows: nothing on standard output, no Gtk-CRITICAL on standard error.
"$kvsim" --model QS-D1024-80-CL-8 --link "$home/cam0" >"$home/kvsim.out" 2>&1 &
sim=$!
for _ in $(seq 100); do [ -e "$home/cam0" ] && break; sleep 0.1; done
[ -e "$home/cam0" ] || fail "kvsim did not start" "$home/kvsim.out"
mkdir -p "$home/.config"
printf '[WindowPositions/MainWindow]\nx=0\ny=0\nw=200\nh=150\n' >"$home/.config/KVRemote.conf"
HOME=$home XDG_CONFIG_HOME=$home/.config COMIO_PORTS=$home/cam0 timeout 60 \
    xvfb-run -a "$app" --open "$home/cam0" --quit-after 1500 >"$home/out" 2>"$home/err"
rc=$?
[ $rc -eq 0 ] || fail "KVRemote ended with $rc" "$home/out" "$home/err"
[ -s "$home/out" ] && fail "start-up wrote to standard output" "$home/out"
grep -q 'Gtk-CRITICAL' "$home/err" && fail "toolkit warnings at start-up" "$home/err"
# The window ran at that size and was closed normally: it stored its geometry.
grep -q '^h=150$' "$home/.config/KVRemote.conf" || fail "the window did not keep its size" "$home/.config/KVRemote.conf"
echo "usage, no display and a quiet start-up as expected"
