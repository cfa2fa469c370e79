#!/bin/sh
# Compares the dynamic symbols of both camctl builds with the functions of camctl.h.
set -eu
lib1024=$1 lib640=$2 header=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sed -n 's/^CAMCTL_API [^(]*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$header" | sort -u > "$tmp/want1024"
grep -v -x -e kvCloseCom -e kvReadWindowMask -e kvSetWindowMask -e kvRestoreDefault "$tmp/want1024" > "$tmp/want640"
status=0
for fam in 1024 640; do
  eval lib=\$lib$fam
  nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwVv]$/ {print $3}' | sort -u > "$tmp/have$fam"
  if ! diff -u "$tmp/want$fam" "$tmp/have$fam" > "$tmp/diff$fam"; then
    echo "exported symbols of $lib differ from camctl.h (- missing, + extra):"
    cat "$tmp/diff$fam"
    status=1
  fi
  soname=$(objdump -p "$lib" | awk '$1 == "SONAME" {print $2}')
  if [ "$soname" != libcamctl.so.0 ]; then
    echo "SONAME of $lib is '$soname', expected libcamctl.so.0"
    status=1
  fi
done
[ $status -eq 0 ] && echo "exports: 1024 build $(wc -l < "$tmp/have1024") functions, 640 build $(wc -l < "$tmp/have640")"
exit $status
