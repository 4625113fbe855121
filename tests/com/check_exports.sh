#!/bin/sh
# The library exports the four COM server functions and nothing else.
# usage: check_exports.sh LIBRARY linux|windows
set -eu
library=$1
expected="DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer"
case $2 in
linux) found=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ') ;;
windows)
  found=$(i686-w64-mingw32-objdump -p "$library" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/{s/^[[:space:]]*\[ *[0-9]*\] //p}' |
    sort | tr '\n' ' ') ;;
*) echo "unknown target $2" >&2; exit 2 ;;
esac
if [ "$found" != "$expected " ]; then
  echo "exports of $library: $found" >&2
  echo "expected:            $expected" >&2
  exit 1
fi
echo "exports of $library: $found"
