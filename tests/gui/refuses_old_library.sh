#!/bin/sh
# KVRemote against a library reporting 0.64: it must show the "DLL mismatch"
# refusal naming 0.65 and end by itself; against its own library it starts.
#   refuses_old_library.sh KVRemote LIBDIR_OF_0.64
set -u
app=$1
oldlib=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

out=$(HOME=$home LD_LIBRARY_PATH=$oldlib timeout 60 xvfb-run -a "$app" --batch 2>&1)
rc=$?
expect='message|DLL mismatch|You are using an old version of the CAMCTL\nPlease make sure you have no other versions\nof CAMCTL.DLL in your system directories\nand install a version above 0.65'
if [ $rc -ne 0 ]; then echo "expected a clean exit, got $rc:"; echo "$out"; exit 1; fi
if ! printf '%s\n' "$out" | grep -qxF "$expect"; then echo "expected: $expect"; echo "got:"; echo "$out"; exit 1; fi
if printf '%s\n' "$out" | grep -q '^ready'; then echo "the refused program went on:"; echo "$out"; exit 1; fi

out=$(HOME=$home timeout 60 xvfb-run -a "$app" --batch --quit-after 500 2>&1)
if ! printf '%s\n' "$out" | grep -q '^ready'; then echo "own library refused:"; echo "$out"; exit 1; fi
if printf '%s\n' "$out" | grep -q 'DLL mismatch'; then echo "own library refused:"; echo "$out"; exit 1; fi
echo "refused 0.64, accepted its own library"
