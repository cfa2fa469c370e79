#!/bin/sh
# KVRemote checks the libraries of both camera families at start-up. Against a
# 1024 library reporting 0.64 it must show the "DLL mismatch" refusal naming
# 0.65 and end by itself; without a 640 library it says which library is
# missing and ends; against its own libraries it starts.
#   refuses_old_library.sh KVRemote LIBDIR_OF_0.64 BUILD_LIBDIR
set -u
app=$1
oldlib=$2
libdir=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

out=$(HOME=$home CAMCTL_LIBRARY_DIR=$oldlib timeout 60 xvfb-run -a "$app" --batch 2>&1)
rc=$?
expect='message|DLL mismatch|You are using an old version of the CAMCTL\nPlease make sure you have no other versions\nof CAMCTL.DLL in your system directories\nand install a version above 0.65'
if [ $rc -ne 0 ]; then echo "expected a clean exit, got $rc:"; echo "$out"; exit 1; fi
if ! printf '%s\n' "$out" | grep -qxF "$expect"; then echo "expected: $expect"; echo "got:"; echo "$out"; exit 1; fi
if printf '%s\n' "$out" | grep -q '^ready'; then echo "the refused program went on:"; echo "$out"; exit 1; fi

only1024=$home/only1024
mkdir -p "$only1024/family1024"
ln -s "$libdir/family1024/libcamctl.so.0" "$only1024/family1024/libcamctl.so.0"
out=$(HOME=$home CAMCTL_LIBRARY_DIR=$only1024 timeout 60 xvfb-run -a "$app" --batch 2>&1)
rc=$?
expect='message|Camera library missing|Cannot start: the 640-family camera library was not found:'
if [ $rc -ne 0 ]; then echo "expected a clean exit without the 640 library, got $rc:"; echo "$out"; exit 1; fi
if ! printf '%s\n' "$out" | grep -qF "$expect"; then echo "expected: $expect"; echo "got:"; echo "$out"; exit 1; fi
if printf '%s\n' "$out" | grep -q '^ready'; then echo "the program went on without the 640 library:"; echo "$out"; exit 1; fi

out=$(HOME=$home timeout 60 xvfb-run -a "$app" --batch --quit-after 500 2>&1)
if ! printf '%s\n' "$out" | grep -q '^ready'; then echo "own library refused:"; echo "$out"; exit 1; fi
if printf '%s\n' "$out" | grep -q 'DLL mismatch'; then echo "own library refused:"; echo "$out"; exit 1; fi
echo "refused 0.64 and a missing 640 library, accepted its own libraries"
