#!/usr/bin/env bash
# The main job: set up, build, and run the reference host on a real CT image with the shipped
# configuration. It writes the picture with its overlay to build/linux/main-job/CT_small.png and
# prints the notes the component produced as JSON. Extra arguments go to vuveza-overlay.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux
sample=/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm
out=build/linux/main-job
mkdir -p "$out"
./build/linux/bin/vuveza-overlay --ini config/default.ini --size 512x512 \
  -o "$out/CT_small.png" --notes "$@" "$sample"
echo "picture: $out/CT_small.png"
