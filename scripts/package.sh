#!/usr/bin/env bash
# Makes the packages a user installs into build/packages/, from a clean tree as from a built
# one: the Debian packages vuveza-component, vuveza-overlay and vuveza-dev (CPack, from the
# install components of the preset linux-release), checked by lintian, and the Windows
# installer vuveza-setup-VERSION.exe (NSIS, from the preset win32-release). docs/packaging.md
# says how they are made; the README how to install them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh main windows packaging
jobs=${VUVEZA_JOBS:-$(nproc)}
out=build/packages
rm -rf "$out"
mkdir -p "$out"
# The changelog's date is the last commit's, so one tree makes the same packages.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH

echo "== Debian packages"
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release -j "${jobs}"
rm -rf build/linux-release/packages
cpack --config build/linux-release/CPackConfig.cmake -B build/linux-release/packages >/dev/null
mv build/linux-release/packages/*.deb "$out/"
# An error fails the packages; docs/packaging.md explains each warning that is left.
lintian --fail-on error "$out"/*.deb

echo "== Windows installer"
# DCMTK and OpenJPEG for vuveza-overlay.exe: built once (about 7 minutes on 2 cores), kept.
bash scripts/build-win32-deps.sh
cmake --preset win32-release >/dev/null
rm -rf build/win32-release/packages
cmake --build --preset win32-release -j "${jobs}" --target vuveza-setup >/dev/null
mv build/win32-release/packages/vuveza-setup-*.exe "$out/"

echo "== packages in $out"
ls -l "$out"
