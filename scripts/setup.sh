#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine, as root: compilers, libraries,
# fonts, locales, wine and the mingw-w64 cross compiler. Idempotent: a machine that has all of
# it is checked in a second and left alone.
set -euo pipefail

packages=(
  # build and test
  cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-format
  # the fuzzing build (preset linux-fuzz, scripts/fuzz.sh): clang with libFuzzer and sanitizers
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  # text on Linux: fontconfig, FreeType, HarfBuzz, FriBidi and the faces they resolve to
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libfribidi-dev
  fonts-dejavu-core fonts-liberation2 fonts-wqy-microhei fonts-thai-tlwg-ttf
  # national-language functions: a few generated locales
  locales
  # the reference host and its test data
  libdcmtk-dev dcmtk libisal-dev libpng-dev libjpeg-dev zlib1g-dev nlohmann-json3-dev python3-pydicom
  python3-nibabel
  # JPEG 2000 / HTJ2K and JPEG XL pixel data, and the reference encoders and decoders of their tests
  libopenjp2-7-dev libjxl-dev libopenjp2-tools openjph-tools libjxl-tools
  # real files of more modalities for the default configuration's end-to-end test
  heudiconv octave-dicom
  # the encoder comparison and the batch's peak memory in bench/host
  libdeflate-dev time python3-numpy
  # a second PNG decoder for the encoder's tests
  python3-pil
  # the Windows leg
  wine wine32:i386 wine64 fonts-wine fonts-liberation g++-mingw-w64-i686-posix
  mingw-w64-i686-dev
  # a viewer built with Visual C++'s ABI for its tests: clang-14's -windows-msvc target, lld-link
  lld-14
  # DCMTK and OpenJPEG for it, from Debian's sources (scripts/build-win32-deps.sh)
  dpkg-dev patch
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" \
    >/dev/null
fi

# Locales the date, time and number tests read (not the 200 MB locales-all).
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
