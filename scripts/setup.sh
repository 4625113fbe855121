#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine, as root, by group:
#   main       the main job (scripts/run-main.sh): compiler, CMake, DCMTK with its decoders, the
#              fonts the overlay is drawn in, and pydicom's CT_small.dcm
#   windows    the Windows leg: mingw-w64, wine, and what builds its DICOM libraries
#   tests      the test command's own: test libraries, sanitizers, fuzzing, locales, every test's
#              real files and reference tools, and debootstrap for the packages' test
#   packaging  scripts/package.sh's tools: dpkg-shlibdeps, lintian, NSIS
# usage: setup.sh [GROUP...]   (no group: every group)
# Idempotent: a machine that has all of it is checked in a second and left alone.
set -euo pipefail

main=(
  cmake ninja-build g++ pkg-config
  # text on Linux: fontconfig, FreeType, HarfBuzz, FriBidi and the faces they resolve to
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libfribidi-dev
  fonts-dejavu-core fonts-liberation2 fonts-wqy-microhei fonts-thai-tlwg-ttf
  # the reference host: DCMTK, and the pixel decoders and encoders around it (libpng reads
  # images back for the gallery's thumbnails)
  libdcmtk-dev libisal-dev libjpeg-dev libpng-dev zlib1g-dev nlohmann-json3-dev
  libopenjp2-7-dev libjxl-dev libcharls-dev
  # CT_small.dcm
  python3-pydicom
)
windows=(
  wine wine32:i386 wine64 fonts-wine fonts-liberation g++-mingw-w64-i686-posix
  mingw-w64-i686-dev
  # DCMTK, OpenJPEG and CharLS for it, from Debian's sources (scripts/build-win32-deps.sh)
  dpkg-dev patch
)
tests=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format
  # the fuzzing build (preset linux-fuzz, scripts/fuzz.sh): clang with libFuzzer and sanitizers
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  # the Unicode Character Database: its grapheme break tests hold where a note may be cut
  unicode-data
  # national-language functions: a few generated locales (below)
  locales
  # DCMTK's tools read back what the host writes; more real files
  dcmtk python3-nibabel
  # the reference encoders and decoders of JPEG 2000 / HTJ2K and JPEG XL
  libopenjp2-tools openjph-tools libjxl-tools
  # real files of more modalities for the default configuration's end-to-end test
  heudiconv octave-dicom
  # the encoder comparison and the batch's peak memory in bench/host
  libdeflate-dev time python3-numpy
  # a second PNG decoder for the encoder's tests
  python3-pil
  # a real browser, headless, for the gallery's page (driven over its DevTools pipe)
  chromium
  # a throwaway Debian root for the packages' test
  debootstrap
  # a single-node Slurm for the test of scripts/slurm-batch.sh, and the munge it authenticates by
  slurm-wlm munge
)
packaging=(
  # CPack's DEB generator runs dpkg-shlibdeps and file
  dpkg-dev file
  lintian nsis
)

wanted=("$@")
if ((${#wanted[@]} == 0)); then
  wanted=(main windows tests packaging)
fi
packages=()
for group in "${wanted[@]}"; do
  case $group in
  main | windows | tests | packaging) ;;
  *)
    echo "setup: no group \"$group\" (main, windows, tests, packaging)" >&2
    exit 2
    ;;
  esac
  declare -n list=$group
  packages+=("${list[@]}")
  unset -n list
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [[ " ${missing[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" \
    >/dev/null
fi

# Locales the date, time and number tests read (not the 200 MB locales-all).
if [[ " ${wanted[*]} " == *" tests "* ]]; then
  wanted_locales=(en_US.UTF-8 de_DE.UTF-8 ja_JP.UTF-8 fr_FR.UTF-8)
  need_gen=0
  for name in "${wanted_locales[@]}"; do
    normalized=$(echo "$name" | sed 's/UTF-8/utf8/')
    if ! locale -a 2>/dev/null | grep -qx "$normalized"; then
      sed -i "s/^# *\(${name} UTF-8\)/\1/" /etc/locale.gen
      grep -qx "${name} UTF-8" /etc/locale.gen || echo "${name} UTF-8" >>/etc/locale.gen
      need_gen=1
    fi
  done
  if ((need_gen)); then
    locale-gen >/dev/null
  fi
fi
