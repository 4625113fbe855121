#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the sample viewer (docs/host-sample)
# against it twice, through find_package(vuveza) and through pkg-config, and runs both builds
# with what each says of the prefix; then runs the installed tool, which must find its
# component, configuration and plugins inside the prefix.
# usage: install_and_consume.sh BUILD SOURCE WORK [PYDICOM_DATA]
set -euo pipefail
build=$1 source=$2 work=$3 pydicom=${4:-}
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" bash "$source/tests/host/build_sample_against.sh" \
  "$work/prefix" "$source/docs/host-sample" "$work/sample"

# Moved away from the build tree, the tool still finds its component and default.ini.
"$work/prefix/bin/vuveza-overlay" --version | grep '^vuveza-overlay ' >/dev/null
"$work/prefix/bin/vuveza-overlay" --lint | grep "configuration $work/prefix/share/vuveza/default.ini" >/dev/null
if [ -n "$pydicom" ]; then # a colour JPEG needs both plugins
  "$work/prefix/bin/vuveza-overlay" -o "$work/rgb.png" "$pydicom/test_files/SC_rgb_jpeg_dcmtk.dcm" \
    2>/dev/null
fi
test -f "$work/prefix/include/vuveza/vuveza/VisualDicomInfo.h"
test -f "$work/prefix/include/vuveza/platform/win32.h"
# Only headers whose library is installed too.
test ! -e "$work/prefix/include/vuveza/vuveza/IniFile.h"
echo "installed tree usable"
