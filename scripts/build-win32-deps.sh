#!/usr/bin/env bash
# Cross-builds the DICOM libraries the Windows host links (zlib, DCMTK, OpenJPEG, CharLS) from
# Debian's own source packages, as static i686 libraries, with the project's mingw-w64 toolchain.
#
# The prefix lives outside every build tree and is kept across builds: a library whose stamp
# (package name, Debian version and a hash of its recipe) is present is left alone, so a second
# run takes a second; a changed recipe rebuilds that library, and DCMTK whenever zlib was rebuilt.
# Prefix: $VUVEZA_WIN32_DEPS, default /opt/vuveza-win32-deps (CMake's win32 preset reads the
# same variable). Run as root on Debian 12 after scripts/setup.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${VUVEZA_WIN32_DEPS:-/opt/vuveza-win32-deps}
jobs=${VUVEZA_JOBS:-$(nproc)}
toolchain="$root/cmake/mingw-i686.cmake"
work="$prefix/.work"

mkdir -p "$prefix"
# One builder at a time per prefix; the others wait and then find the stamps.
exec 8>"$prefix/.lock"
flock 8

# Debian's source index for the same suites as the machine's binary entries.
ensure_source_index() {
  if apt-get source --print-uris -qq dcmtk >/dev/null 2>&1; then
    return
  fi
  local list=/etc/apt/sources.list.d/vuveza-deb-src.sources
  local src
  {
    for src in /etc/apt/sources.list.d/*.sources; do
      [[ -f $src && $src != "$list" ]] || continue
      sed 's/^Types:[[:space:]]*deb$/Types: deb-src/' "$src"
      echo
    done
  } >"$list.new"
  if ! grep -q '^Types: deb-src' "$list.new"; then
    rm -f "$list.new"
    list=/etc/apt/sources.list.d/vuveza-deb-src.list
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed -n 's/^deb[[:space:]]/deb-src /p' >"$list.new"
  fi
  mv "$list.new" "$list"
  flock /tmp/apt.lock apt-get update -qq
}

# Unpacks Debian's source of PACKAGE (with Debian's patches, then ours for mingw-w64 from
# scripts/win32-deps/PACKAGE-*.patch) into $work/PACKAGE and prints the source directory.
unpack_source() {
  local package=$1
  local dir="$work/$package"
  rm -rf "$dir"
  mkdir -p "$dir"
  # apt downloads as _apt where it may write; elsewhere it warns and downloads as root.
  chown _apt "$dir" 2>/dev/null || true
  (cd "$dir" && flock /tmp/apt.lock apt-get source --download-only -qq "$package" >/dev/null)
  # apt has checked the files against the signed source index already.
  (cd "$dir" && dpkg-source --no-check -x ./*.dsc src >"$dir.unpack.log" 2>&1) ||
    { cat "$dir.unpack.log" >&2; return 1; }
  local fix
  for fix in "$root/scripts/win32-deps/$package"-*.patch; do
    [[ -f $fix ]] && patch -s -p1 -d "$dir/src" <"$fix" >&2
  done
  echo "$dir/src"
}

source_version() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}

# The mingw libstdc++ DLL: DCMTK's configure runs its test programs under wine and wants it
# named even though everything links statically.
mingw_runtime() {
  i686-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll
}

# Configure, build and install one CMake project from Debian's source into the prefix.
cmake_install() {
  local name=$1 src=$2
  shift 2
  local build="$work/$name-build"
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_EXE_LINKER_FLAGS=-static "$@" >"$work/$name-configure.log" 2>&1 ||
    { tail -40 "$work/$name-configure.log"; return 1; }
  cmake --build "$build" -j "$jobs" >"$work/$name-build.log" 2>&1 ||
    { tail -40 "$work/$name-build.log"; return 1; }
  cmake --install "$build" >/dev/null
}

# build_package PACKAGE BUILDER [LIBRARY...]: PACKAGE is rebuilt when its stamp is missing, and
# so when its recipe changes or one of the LIBRARY packages it links was built again.
build_package() {
  local package=$1 builder=$2
  shift 2
  local version
  version=$(source_version "$package")
  # The stamp names the Debian version and the recipe (with the stamps of what it links), so a
  # changed recipe rebuilds.
  local recipe
  recipe=$({
    declare -f "$builder" cmake_install
    cat "$root/scripts/win32-deps/$package"-*.patch 2>/dev/null || true # a package may have none
    local library
    for library in "$@"; do
      (cd "$prefix" && ls .stamp-"$library"-* 2>/dev/null) || true
    done
  } | sha1sum | cut -c1-12)
  local stamp="$prefix/.stamp-$package-$version-$recipe"
  if [[ -n $version && -f $stamp ]]; then
    return
  fi
  echo "win32 deps: building $package $version into $prefix"
  local started=$SECONDS
  local src
  src=$(unpack_source "$package")
  "$builder" "$src"
  rm -f "$prefix/.stamp-$package-"*
  touch "$stamp"
  rm -rf "$work/$package" "$work/$package-build"
  echo "win32 deps: $package done in $((SECONDS - started)) s"
}

# zlib's build makes a DLL beside the static library; only the static one stays, so that nothing
# linking it (DCMTK's users find it by name) needs the DLL.
build_zlib() {
  cmake_install zlib "$1" -DSKIP_INSTALL_FILES=ON
  rm -f "$prefix/lib/libzlib.dll.a" "$prefix/bin/libzlib.dll"
}

# With zlib, so that deflated data sets read as on Linux.
build_dcmtk() {
  cmake_install dcmtk "$1" \
    -DCPP_RUNTIME="$(mingw_runtime)" -DBUILD_APPS=OFF -DCMAKE_CXX_STANDARD=17 \
    -DCMAKE_INSTALL_DATADIC=share/dcmtk \
    -DDCMTK_WITH_OPENSSL=OFF -DDCMTK_WITH_PNG=OFF -DDCMTK_WITH_TIFF=OFF \
    -DDCMTK_WITH_XML=OFF -DDCMTK_WITH_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DZLIB_LIBRARY="$prefix/lib/libzlibstatic.a" -DDCMTK_WITH_ICONV=OFF \
    -DDCMTK_WITH_ICU=OFF -DDCMTK_WITH_SNDFILE=OFF -DDCMTK_WITH_WRAP=OFF \
    -DDCMTK_WITH_DOXYGEN=OFF -DDCMTK_ENABLE_STL=ON -DDCMTK_DEFAULT_DICT=builtin \
    -DDCMTK_WIDE_CHAR_FILE_IO_FUNCTIONS=ON \
    -DDCMTK_MODULES="ofstd;oflog;dcmdata;dcmimgle;dcmimage;dcmjpeg"
}

build_openjpeg() {
  cmake_install openjpeg2 "$1" \
    -DBUILD_CODEC=OFF -DBUILD_JPIP=OFF -DBUILD_JAVA=OFF -DBUILD_DOC=OFF -DBUILD_TESTING=OFF
}

# The library alone: its tests, samples and fuzzer are programs of its own.
build_charls() {
  cmake_install charls "$1" \
    -DCHARLS_BUILD_TESTS=OFF -DCHARLS_BUILD_SAMPLES=OFF -DCHARLS_BUILD_FUZZ_TEST=OFF \
    -DCHARLS_INSTALL=ON
}

ensure_source_index
mkdir -p "$work"
build_package zlib build_zlib
build_package dcmtk build_dcmtk zlib
build_package openjpeg2 build_openjpeg
build_package charls build_charls
