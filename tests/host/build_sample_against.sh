#!/usr/bin/env bash
# Builds the sample viewer (docs/host-sample) against an installed vuveza twice, through
# find_package(vuveza) and through pkg-config (PKG_CONFIG_PATH as the caller sets it), and runs
# both builds with what each says of the installation: the component and default.ini.
# usage: build_sample_against.sh PREFIX SAMPLE_SOURCE WORK
set -euo pipefail
prefix=$1 sample=$2 work=$3
mkdir -p "$work"

cmake -S "$sample" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/sample_host" | grep -x 'every step worked' >/dev/null

# pkg-config's flags carry the run path: the sample runs without LD_LIBRARY_PATH.
# shellcheck disable=SC2046 # the flags are words
c++ "$sample/sample_host.cpp" $(pkg-config --cflags --libs vuveza) -o "$work/sample-pc"
"$work/sample-pc" "$(pkg-config --variable=component vuveza)" \
  "$(pkg-config --variable=defaultini vuveza)" | grep -x 'every step worked' >/dev/null
