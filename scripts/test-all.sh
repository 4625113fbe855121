#!/usr/bin/env bash
# Every test: the format gate, native with GCC and with clang, ASan + UBSan, the shared caches
# under ThreadSanitizer, and the Windows leg under wine, all through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# VUVEZA_JOBS caps the parallel build and test jobs (for a shared machine).
jobs=${VUVEZA_JOBS:-$(nproc)}
# The code is formatted as .clang-format says (clang-format -i FILE mends a file).
echo "== format"
find src platform include host tests bench fuzz tools -name '*.c' -o -name '*.cpp' -o -name '*.h' |
  xargs clang-format --dry-run -Werror
# setup.sh has installed every package whose files the tests read: a missing one fails its tests
# here instead of skipping them.
require_files=-DVUVEZA_REQUIRE_TEST_FILES=ON
# GCC natively, clang natively (its own warnings), ASan + UBSan, and the Windows leg.
for preset in linux linux-clang linux-asan win32; do
  echo "== ${preset}"
  if [[ ${preset} == win32 ]]; then
    # DCMTK and OpenJPEG for vuveza-overlay.exe: built once (about 7 minutes on 2 cores), kept.
    bash scripts/build-win32-deps.sh
  fi
  cmake --preset "${preset}" "${require_files}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  ctest --preset "${preset}" -j "${jobs}"
done
# ThreadSanitizer needs only the programs whose tests share process-wide state across threads.
echo "== linux-tsan"
cmake --preset linux-tsan "${require_files}" >/dev/null
cmake --build --preset linux-tsan -j "${jobs}" --target test_config test_configuration \
  test_gdi vuveza-overlay vuveza_info
ctest --preset linux-tsan -j "${jobs}" -R 'Concurrent'
