#!/usr/bin/env bash
# The Windows installer under wine, in a fresh prefix of its own:
#  - a silent install puts the staged files under Program Files, registers the component (the
#    ProgID and CLSID keys), writes its uninstall entry; the installed vuveza-overlay.exe
#    --registered draws CT_small through the registration, and the installed DLL's version
#    resource is the tool's --version;
#  - the silent uninstaller leaves no file and no key of ours;
#  - an installer whose component does not register ends with status 3 and leaves nothing;
#  - an older version installed in another folder is replaced: one entry, one folder.
# The variants are made from the same stage with make_installer.cmake.
# usage: check_windows_installer.sh SETUP WIN32_BUILD STAGE CT_SMALL WORK
#   WIN32_BUILD: the win32 preset's tree (wine-run.sh, version_resource.exe,
#   failing_registration.dll); STAGE: what the installer ships (the target vuveza-setup's stage)
set -euo pipefail
setup=$(realpath "$1") build=$(realpath "$2") stage=$(realpath "$3") ct_small=$(realpath "$4")
work=$(realpath -m "$5")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=checks.sh
source "$source_dir/tests/packages/checks.sh"

rm -rf "$work"
mkdir -p "$work"
export VUVEZA_WINE_PREFIX="$work/prefix"
drive_c="$VUVEZA_WINE_PREFIX/drive_c"
# The prefix's server lingers after the last program; the prefix is ours alone.
trap 'WINEPREFIX="$VUVEZA_WINE_PREFIX" wineserver -k 2>/dev/null || true' EXIT

# wine, and its text output without the console's carriage returns.
wine() { "$build/wine-run.sh" "$@"; }
wine_text() { wine "$@" | tr -d '\r'; }

# value KEY [NAME]: a value of the registry (the key's default without NAME), empty if absent.
value() {
  local selector=(/ve)
  [[ -n ${2:-} ]] && selector=(/v "$2")
  wine_text reg query "$1" "${selector[@]}" 2>/dev/null |
    sed -n 's/^    .*    REG_[A-Z_]*    \(.*\)$/\1/p'
}

# The files below C: (folders are left out: every NSIS uninstaller leaves its empty ~nsu*.tmp
# folder in the user's temporary folder).
files() { (cd "$drive_c" && find . -type f | sort); }

# NSIS runs the uninstaller from a copy, %TEMP%\~nsuN.tmp\Un.exe, which goes on after
# uninstall.exe has returned and is deleted at the next restart. Waits for the copy of this
# prefix to end (at most a minute), restarts the prefix, then compares the files with $1.
files_after_uninstall_are() {
  local deadline=$((SECONDS + 60)) pid running=1
  while ((running && SECONDS < deadline)); do
    running=0
    for pid in $(pgrep -f 'Un\.exe' || true); do
      if grep -qzxF "WINEPREFIX=$VUVEZA_WINE_PREFIX" "/proc/$pid/environ" 2>/dev/null; then
        running=1
      fi
    done
    sleep 0.2
  done
  wine wineboot -r >/dev/null 2>&1
  diff <(echo "$1") <(files)
}

# How often the registry names the product, its DLL or its class.
registry_mentions() {
  rm -f "$work"/*.reg
  wine reg export HKLM "Z:$work/machine.reg" >/dev/null &&
    wine reg export HKCU "Z:$work/user.reg" >/dev/null &&
    cat "$work/machine.reg" "$work/user.reg" | iconv -f UTF-16 -t UTF-8 |
    grep -ci -e vuveza -e visualdicominfo -e "${clsid:-VUVEZA}"
}
no_registry_mention() { [[ "$(registry_mentions)" == 0 ]]; }

# make_installer NAME VERSION STAGE: an installer of the same product from another stage.
make_installer() {
  cmake -DSTAGE="$3" -DVERSION="$2" -DPRODUCT="$product" -DPUBLISHER="$publisher" \
    -DOUTPUT="$work/$1" -P "$source_dir/packaging/windows/make_installer.cmake" >/dev/null
}

wine cmd /c exit 0 # makes the prefix
before=$(files)
resource=$(wine_text "$build/bin/version_resource.exe" "Z:$stage/bin/VisualDicomInfo.dll")
product=$(sed -n 's/^ProductName //p' <<<"$resource")
publisher=$(sed -n 's/^CompanyName //p' <<<"$resource")
version=$(sed -n 's/^ProductVersion //p' <<<"$resource")
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
entry() { value "$uninstall_key" "$1"; }
folder='C:\Program Files\VUVEZA\Visual DICOM Info'
unix_folder="$drive_c/Program Files/VUVEZA/Visual DICOM Info"

echo "== a silent install into a fresh prefix"
check "the installer is named for the version" [ "$(basename "$setup")" == "vuveza-setup-$version.exe" ]
check "the fresh prefix names nothing of ours" no_registry_mention
check "the silent install ends with status 0" wine "$setup" /S
check "Program Files holds the staged files" diff -r -x uninstall.exe "$stage" "$unix_folder"
check "and the uninstaller" [ -f "$unix_folder/uninstall.exe" ]
clsid=$(value 'HKCR\VUVEZA.VisualDICOMInfoObject\CLSID')
check "the ProgID names a class" [ -n "$clsid" ]
check "the versioned ProgID names the same class" \
  [ "$(value 'HKCR\VUVEZA.VisualDICOMInfoObject.1\CLSID')" == "$clsid" ]
check "the CLSID's InprocServer32 is the installed DLL" \
  [ "$(value "HKCR\\CLSID\\$clsid\\InprocServer32")" == "$folder\\bin\\VisualDicomInfo.dll" ]
check "the uninstall entry has the name, version and publisher" \
  [ "$(entry DisplayName)|$(entry DisplayVersion)|$(entry Publisher)" == "$product|$version|$publisher" ]
check "the uninstall entry has a size" grep -Eqx '0x0*[1-9a-f][0-9a-f]*' <<<"$(entry EstimatedSize)"
check "the uninstall entry has the silent uninstaller" \
  [ "$(entry QuietUninstallString)" == "\"$folder\\uninstall.exe\" /S" ]
notes=$(cd "$unix_folder/bin" && wine vuveza-overlay.exe --registered --notes --size 512x512 \
  -o "Z:$work/CT_small.png" "Z:$ct_small" 2>/dev/null || true)
check "the installed tool draws CT_small through the registration" \
  grep -q '"status":"ok".*"TLC":\["CompressedSamples CT1"' <<<"$notes"
check "and writes its picture" [ -s "$work/CT_small.png" ]
tool_version=$(wine_text "$unix_folder/bin/vuveza-overlay.exe" --version)
installed_resource=$(wine_text "$build/bin/version_resource.exe" "$folder\\bin\\VisualDicomInfo.dll")
check "the installed DLL's version resource is the tool's --version" \
  [ "$(sed -n 's/^FileVersion /vuveza-overlay /p' <<<"$installed_resource")" == "$tool_version" ]
check "and is this version" \
  [ "$tool_version|$(sed -n 's/^file //p' <<<"$installed_resource")" == "vuveza-overlay $version|$version.0" ]
check "the silent uninstall ends with status 0" wine "$unix_folder/uninstall.exe" /S
check "the uninstaller leaves no file of ours" files_after_uninstall_are "$before"
check "the uninstaller leaves no key of ours" no_registry_mention

echo "== a component that does not register"
cp -a "$stage" "$work/failing-stage"
cp "$build/bin/failing_registration.dll" "$work/failing-stage/bin/VisualDicomInfo.dll"
make_installer failing-setup.exe "$version" "$work/failing-stage"
status=0
wine "$work/failing-setup.exe" /S || status=$?
check "the install ends with status 3" [ "$status" == 3 ]
check "it leaves no file of ours" [ "$(files)" == "$before" ]
check "it leaves no key of ours" no_registry_mention

echo "== an older version in another folder, replaced"
cp -a "$stage" "$work/older-stage"
echo "; the older version's" >>"$work/older-stage/share/vuveza/default.ini"
make_installer older-setup.exe 0.0.1 "$work/older-stage"
check "the older version installs into C:\\VUVEZA-older" \
  wine "$work/older-setup.exe" /S '/D=C:\VUVEZA-older'
check "its entry says so" [ "$(entry DisplayVersion)" == 0.0.1 ]
check "this version installs into C:\\VUVEZA-newer" wine "$setup" /S '/D=C:\VUVEZA-newer'
check "the older folder is gone" [ ! -e "$drive_c/VUVEZA-older" ]
check "one entry, of this version, for the new folder" \
  [ "$(entry DisplayVersion)|$(entry InstallLocation)" == "$version|C:\\VUVEZA-newer" ]
check "the class is the new DLL's" \
  [ "$(value "HKCR\\CLSID\\$clsid\\InprocServer32")" == 'C:\VUVEZA-newer\bin\VisualDicomInfo.dll' ]
check "default.ini is this version's" \
  cmp -s "$stage/share/vuveza/default.ini" "$drive_c/VUVEZA-newer/share/vuveza/default.ini"
check "the silent uninstall ends with status 0" wine "$drive_c/VUVEZA-newer/uninstall.exe" /S
check "the uninstaller leaves no file of ours" files_after_uninstall_are "$before"
check "the uninstaller leaves no key of ours" no_registry_mention

summary
