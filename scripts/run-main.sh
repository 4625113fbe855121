#!/usr/bin/env bash
# The main job: set up, build what ships, and run the reference host on a real CT image with the
# shipped configuration. It installs only what that needs (scripts/setup.sh main), writes the
# picture with its overlay to build/linux-release/main-job/CT_small.png and prints the notes the
# component produced as JSON. Extra arguments go to vuveza-overlay.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh main
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release
sample=/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm
out=build/linux-release/main-job
mkdir -p "$out"
./build/linux-release/bin/vuveza-overlay --ini config/default.ini --size 512x512 \
  -o "$out/CT_small.png" --notes "$@" "$sample"
echo "picture: $out/CT_small.png"
