#!/usr/bin/env bash
# The README's pictures, drawn by the current tools so that they show what the tools draw:
# CT_small.dcm with the shipped configuration in a 512 x 512 view, by vuveza-overlay
# (docs/CT_small-overlay.png) and by vuveza-overlay.exe under wine, real GDI with Liberation
# Sans for Arial (docs/CT_small-overlay-windows.png). It builds what it runs: the linux and
# win32 presets, and the Windows DICOM libraries first (scripts/build-win32-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${VUVEZA_JOBS:-$(nproc)}
sample=/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm
bash scripts/setup.sh

cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target vuveza-overlay vuveza_info
./build/linux/bin/vuveza-overlay --ini config/default.ini --size 512x512 \
  -o docs/CT_small-overlay.png "$sample"

bash scripts/build-win32-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs" --target vuveza-overlay vuveza_info
# Under wine the Unix root is drive Z:, and the tool finds the DLL beside itself.
(cd build/win32/bin &&
  ../wine-run.sh vuveza-overlay.exe --ini "Z:$root/config/default.ini" --size 512x512 \
    -o "Z:$root/docs/CT_small-overlay-windows.png" "Z:$sample")
echo "pictures: docs/CT_small-overlay.png docs/CT_small-overlay-windows.png"
