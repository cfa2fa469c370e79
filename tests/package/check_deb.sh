#!/bin/sh
# Builds the Debian packages from a build folder configured for /usr, checks
# them with lintian (no errors), unpacks them into a scratch root and runs the
# installed programs, module, manual page and pkg-config file from there. As
# root on CI the packages are also installed with dpkg and purged again.
set -eu
build=$1
work=$(mktemp -d)
installed=""
cleanup() {
    if [ -n "$installed" ]; then dpkg -P $installed >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
mkdir "$work/out"
mv "$build"/*.deb "$work/out/"
debs=$(ls "$work"/out/*.deb)
for p in libcamctl0 libcamctl-dev kvremote python3-kvcam; do
    ls "$work"/out/${p}_*.deb > /dev/null 2>&1 || { echo "no package $p"; ls "$work/out"; exit 1; }
done

fail=0
for d in $debs; do
    echo "== $(basename "$d")"
    dpkg-deb -f "$d" Package Version Depends | sed 's/^/   /'
    if command -v lintian > /dev/null; then
        lintian --no-tag-display-limit "$d" > "$work/lintian.log" 2>&1 || true
        sed 's/^/   /' "$work/lintian.log"
        if grep -q '^E:' "$work/lintian.log"; then fail=1; fi
    fi
done
[ $fail -eq 0 ] || { echo "lintian reports errors"; exit 1; }

root="$work/root"
for d in $debs; do dpkg -x "$d" "$root"; done
libdir=$(dirname "$(find "$root/usr/lib" -name libcamctl.so.0 | head -n 1)")
libdir=${libdir#"$root"}
echo "libraries in $libdir"
[ -e "$root/usr/lib/udev/rules.d/70-qsd640cu2.rules" ] || { echo "udev rule not under /usr/lib/udev/rules.d"; exit 1; }
desktop-file-validate "$root/usr/share/applications/KVRemote.desktop"
[ -e "$root/usr/share/icons/hicolor/48x48/apps/kvremote.png" ] || { echo "no icon"; exit 1; }
[ -e "$root/usr/lib/python3/dist-packages/kvcam.pyi" ] || { echo "no kvcam stubs"; exit 1; }

# Runs the checks against a tree rooted at $1 (the scratch root or /).
check_tree() {
    r=$1
    env LD_LIBRARY_PATH="$r$libdir" "$r/usr/bin/kvctl" --simulate QS-D1024-80-CL-8 info > "$work/info.txt"
    grep -q FirmwareVersion "$work/info.txt" || { echo "kvctl info printed no FirmwareVersion"; cat "$work/info.txt"; exit 1; }
    env LD_LIBRARY_PATH="$r$libdir" PYTHONPATH="$r/usr/lib/python3/dist-packages" \
        /usr/bin/python3 -c 'import kvcam; print("kvcam", kvcam.__file__)'
    MANPATH="$r/usr/share/man" man -w kvctl
    cat > "$work/probe.c" <<'C'
#include <camctl.h>
#include <stdio.h>
int main(void) { int ma, mi; kvGetVersionMajorMinor(&ma, &mi); printf("camctl %d.%d\n", ma, mi); return !(ma == 0 && mi == 65); }
C
    PKG_CONFIG_PATH="$r$libdir/pkgconfig" PKG_CONFIG_SYSROOT_DIR="" \
        cc -Wall -Werror -o "$work/probe" "$work/probe.c" $(PKG_CONFIG_PATH="$r$libdir/pkgconfig" pkg-config --cflags --libs camctl)
    env LD_LIBRARY_PATH="$r$libdir" "$work/probe"
}
echo "== from the scratch root"
check_tree "$root"

if [ "$(id -u)" -eq 0 ] && [ "${CI:-}" = true ] && ! dpkg-query -W libcamctl0 > /dev/null 2>&1; then
    echo "== installed with dpkg"
    installed="python3-kvcam kvremote libcamctl-dev libcamctl0"
    dpkg -i $debs
    check_tree ""
fi
echo "packages OK"
