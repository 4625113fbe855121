#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds a tiny viewer against it twice, through
# find_package(vuveza) and through pkg-config; then runs the installed tool, which must find its
# component, configuration and plugins inside the prefix.
# usage: install_and_consume.sh BUILD SOURCE WORK [PYDICOM_DATA]
set -euo pipefail
build=$1 source=$2 work=$3 pydicom=${4:-}
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

cmake -S "$source/tests/host/consumer" -B "$work/cmake" -G Ninja \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/consumer" | grep -x '{DEACFD15-D2D8-4170-81E8-DD7C626180EF} initialized=0' >/dev/null

export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
libdir=$(pkg-config --variable=libdir vuveza)
# shellcheck disable=SC2046 # the flags are words
c++ "$source/tests/host/consumer/consumer.cpp" $(pkg-config --cflags --libs vuveza) \
  -Wl,-rpath,"$libdir" -o "$work/consumer-pc"
"$work/consumer-pc" "$(pkg-config --variable=component vuveza)" | grep 'initialized=0' >/dev/null

# Moved away from the build tree, the tool still finds its component and default.ini.
"$work/prefix/bin/vuveza-overlay" --version | grep '^vuveza-overlay ' >/dev/null
"$work/prefix/bin/vuveza-overlay" --lint | grep "configuration $work/prefix/share/vuveza/default.ini" >/dev/null
if [ -n "$pydicom" ]; then # a colour JPEG needs both plugins
  "$work/prefix/bin/vuveza-overlay" -o "$work/rgb.png" "$pydicom/test_files/SC_rgb_jpeg_dcmtk.dcm" \
    2>/dev/null
fi
test -f "$work/prefix/include/vuveza/vuveza/VisualDicomInfo.h"
test -f "$work/prefix/include/vuveza/platform/win32.h"
echo "installed tree usable"
