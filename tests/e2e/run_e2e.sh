#!/bin/sh
# Runs one end-to-end test of KVRemote under a virtual X server, inside its own
# D-Bus session, so the accessibility bus the test starts is private to it:
#
#   run_e2e.sh TEST.py
#
# KVREMOTE, KVSIM (program paths) and PYTHONPATH (this folder) come from ctest.
# Exits 77 (ctest: skipped) with a message when a tool is missing.
set -u
skip() { echo "SKIPPED: $1 (scripts/deps.sh installs it)"; exit 77; }
command -v xvfb-run >/dev/null 2>&1 || skip "xvfb-run not found (package xvfb)"
command -v dbus-run-session >/dev/null 2>&1 || skip "dbus-run-session not found (package dbus)"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi-bus-launcher not found (package at-spi2-core)"
/usr/bin/python3 -c 'import dogtail, pyatspi' 2>/dev/null || skip "python3-dogtail or python3-pyatspi missing"
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- /usr/bin/python3 "$@"
