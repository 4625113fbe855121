#!/usr/bin/env bash
# Every test: the format gate, native with GCC and with clang, ASan + UBSan, the shared caches
# under ThreadSanitizer, and the Windows leg under wine, all through CTest; then the packages,
# made by scripts/package.sh: the Debian packages installed on a throwaway Debian root, and the
# Windows installer under wine in a fresh prefix.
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
    # DCMTK, OpenJPEG and CharLS for vuveza-overlay.exe: built once (about 7 minutes on 2 cores),
    # kept.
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

# The packages as a user gets them. The installer's test takes its helpers from the win32 tree.
echo "== packages"
bash scripts/package.sh
ct_small=/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm
bash tests/packages/check_debian_packages.sh build/packages build/linux-release/bin/vuveza-overlay \
  "${ct_small}" build/debian-root build/debian-check
bash tests/packages/check_windows_installer.sh build/packages/vuveza-setup-*.exe build/win32 \
  build/win32-release/setup-stage "${ct_small}" build/installer-check
