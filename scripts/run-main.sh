#!/usr/bin/env bash
# The main job: set up, build the native component and load it as a viewer would.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux
./build/linux/bin/vuveza-probe ./build/linux/lib/libvuveza_info.so
