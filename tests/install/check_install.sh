#!/bin/sh
set -eu
build=$1 libdir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
rm -f "$prefix.log"
fail=0
for f in "$libdir/camctl/libcamctl_qs1024.so" "$libdir/camctl/libcamctl_qs640.so" "$libdir/libcomio.so" \
         "$libdir/libcamctl.so.0" "$libdir/libcamctl.so" "include/camctl.h" "include/comio.h" \
         "$libdir/pkgconfig/camctl.pc"; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; fail=1; }
done
[ $fail -eq 0 ] || exit 1
cat > "$prefix/probe.c" <<'C'
#include <camctl.h>
#include <stdio.h>
int main(void) { int ma, mi; kvGetVersionMajorMinor(&ma, &mi); printf("%d.%d\n", ma, mi); return !(ma == 0 && mi == 65); }
C
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
cc -Wall -Werror -o "$prefix/probe" "$prefix/probe.c" $(pkg-config --cflags --libs camctl) \
  -Wl,-rpath,"$prefix/$libdir"
out=$(LD_LIBRARY_PATH="$prefix/$libdir" "$prefix/probe")
echo "installed library reports $out"
[ "$out" = 0.65 ]

# The installed kvctl loads both family libraries from the installation. A
# build for /usr carries no run path (the system's library folder is the path),
# so there the library folder of the temporary prefix is named to the loader.
if ! readelf -d "$prefix/bin/kvctl" | grep -q RUNPATH; then
  export LD_LIBRARY_PATH="$prefix/$libdir"
fi
for family in 1024 640; do
  "$prefix/bin/kvctl" --version | grep -qF "$family-family library 0.65 build" || {
    echo "installed kvctl did not load the $family-family library:"; "$prefix/bin/kvctl" --version; exit 1; }
  "$prefix/bin/kvctl" --version | grep -qF "($prefix/$libdir/camctl/libcamctl_qs$family.so)" || {
    echo "installed kvctl loaded the $family-family library from outside $prefix:"; "$prefix/bin/kvctl" --version; exit 1; }
done
echo "installed kvctl loads both family libraries from $prefix/$libdir/camctl"
