#!/bin/sh
# Checks the dynamic symbols and the needed libraries of the serial library.
set -eu
lib=$1
want="GetPortStatus
clSerialClose
clSerialInit
clSerialRead
clSerialWrite"
have=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwVvBbDdRr]$/ {print $3}' | sed 's/@.*//' | LC_ALL=C sort -u)
status=0
if [ "$have" != "$want" ]; then
  echo "exported symbols of $lib:"
  echo "$have"
  echo "expected:"
  echo "$want"
  status=1
fi
# Only system libraries: the C and C++ runtimes, libusb, and the sanitizer runtimes.
needed=$(objdump -p "$lib" | awk '$1 == "NEEDED" {print $2}')
for n in $needed; do
  case $n in
    libusb-1.0.so.*|libstdc++.so.*|libgcc_s.so.*|libc.so.*|libm.so.*|libpthread.so.*|libasan.so.*|libubsan.so.*|ld-linux*) ;;
    *) echo "$lib needs $n, which is not a system library"; status=1 ;;
  esac
done
exit $status
