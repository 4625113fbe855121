#!/usr/bin/env bash
# The Debian packages on a throwaway Debian root: apt installs them with what they depend on;
# the installed tools say this version; /usr/bin/vuveza-overlay finds its component and the
# packaged default.ini and draws CT_small as the build tree's tool does, also through the
# registration vuveza-regsvr writes; the sample viewer builds against the packages with
# find_package and with pkg-config; apt purge leaves nothing of ours.
# The root is an overlay over a minimal Debian (debootstrap, with a compiler, CMake and
# pkg-config for the sample), made once into BASE and kept; downloaded packages are kept beside
# it. Root only.
# usage: check_debian_packages.sh PACKAGES REFERENCE_TOOL CT_SMALL BASE WORK
#   PACKAGES: the folder of the .deb files; REFERENCE_TOOL: vuveza-overlay of the build tree the
#   packages were made from
set -euo pipefail
packages=$(realpath "$1") reference=$(realpath "$2") ct_small=$(realpath "$3")
base=$(realpath -m "$4") work=$(realpath -m "$5")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=checks.sh
source "$source_dir/tests/packages/checks.sh"

# The machine's own Debian release and mirror.
. /etc/os-release
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(TARGET_OF)' |
  awk -v release="$VERSION_CODENAME" '$2 == release && $3 == "deb" { print $1; exit }')

if [[ ! -f $base/.ready ]]; then
  echo "== making the Debian root $base ($VERSION_CODENAME from $mirror)"
  rm -rf "$base"
  debootstrap --variant=minbase "$VERSION_CODENAME" "$base" "$mirror" >"$base.log" 2>&1 ||
    { tail -20 "$base.log"; exit 1; }
  chroot "$base" apt-get install -y -qq --no-install-recommends g++ cmake ninja-build \
    pkg-config >>"$base.log" 2>&1 || { tail -20 "$base.log"; exit 1; }
  touch "$base/.ready"
fi

root=$work/root
cleanup() {
  for mount in "$root/var/cache/apt/archives" "$root/proc" "$root"; do
    if mountpoint -q "$mount"; then umount "$mount"; fi
  done
  rm -rf --one-file-system "$work"
}
cleanup
trap cleanup EXIT
mkdir -p "$work/upper" "$work/overlay" "$root" "$base.archives"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/overlay" "$root"
mount -t proc proc "$root/proc"
mount --bind "$base.archives" "$root/var/cache/apt/archives"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C \
    DEBIAN_FRONTEND=noninteractive "$@"
}

mkdir -p "$root/tmp/debs" "$root/tmp/source"
cp "$packages"/*.deb "$root/tmp/debs/"
cp "$ct_small" "$root/tmp/CT_small.dcm"
cp -r "$source_dir/docs/host-sample" "$root/tmp/source/"
cp "$source_dir/tests/host/build_sample_against.sh" "$root/tmp/source/"
version=$("$reference" --version | sed 's/^vuveza-overlay //')
names=(vuveza-component vuveza-overlay vuveza-dev)

echo "== installing ${names[*]} $version"
in_root apt-get update -qq
check "apt installs the packages with their dependencies" \
  in_root sh -c 'apt-get install -y -qq /tmp/debs/*.deb >/tmp/apt.log 2>&1 ||
    { tail -20 /tmp/apt.log; exit 1; }'
check "each package is this version" \
  [ "$(in_root dpkg-query -W -f '${Version} ' "${names[@]}")" == "$version $version $version " ]
for program in vuveza-overlay vuveza-probe vuveza-regsvr; do
  check "$program --version says it" \
    [ "$(in_root "/usr/bin/$program" --version)" == "$program $version" ]
done
check "pkg-config says it" [ "$(in_root pkg-config --modversion vuveza)" == "$version" ]
check "find_package says it" \
  grep -q "PACKAGE_VERSION \"$version\"" "$root/$(in_root dpkg -L vuveza-dev | grep '/vuvezaConfigVersion.cmake$')"

echo "== the installed tool"
check "vuveza-overlay reads the packaged default.ini" \
  in_root sh -c '/usr/bin/vuveza-overlay --lint | grep -q "^configuration /usr/share/vuveza/default.ini:"'
LC_ALL=C "$reference" --ini "$source_dir/config/default.ini" --notes --size 512x512 \
  -o "$work/reference.png" "$ct_small" 2>/dev/null | sed 's/"file":"[^"]*"//' >"$work/reference.json"
in_root /usr/bin/vuveza-overlay --notes --size 512x512 -o /tmp/CT_small.png /tmp/CT_small.dcm \
  2>/dev/null | sed 's/"file":"[^"]*"//' >"$work/installed.json" || true
check "it gives CT_small the notes of the build tree's tool" \
  cmp -s "$work/reference.json" "$work/installed.json"
check "which are drawn" grep -q '"status":"ok"' "$work/installed.json"
check "and its picture" cmp -s "$work/reference.png" "$root/tmp/CT_small.png"
component=$(in_root pkg-config --variable=component vuveza)
check "vuveza-regsvr registers the packaged component" \
  in_root env VUVEZA_REGISTRY=/tmp/registry /usr/bin/vuveza-regsvr /s "$component"
check "vuveza-overlay --registered draws through that registration" \
  in_root sh -c 'VUVEZA_REGISTRY=/tmp/registry /usr/bin/vuveza-overlay --registered --notes \
    -o /tmp/registered.png /tmp/CT_small.dcm 2>/dev/null | grep -q "\"status\":\"ok\""'
check "the sample viewer builds and runs against the packages (find_package, pkg-config)" \
  in_root bash /tmp/source/build_sample_against.sh /usr /tmp/source/host-sample /tmp/sample

echo "== purging"
in_root dpkg -L "${names[@]}" | sort -u >"$work/installed-paths"
check "apt purge removes the packages" \
  in_root sh -c "apt-get purge -y -qq ${names[*]} >/tmp/purge.log 2>&1"
check "dpkg knows none of them" \
  [ -z "$(in_root dpkg-query -W -f '${db:Status-Abbrev}' "${names[@]}" 2>/dev/null)" ]
left=()
while read -r path; do
  if [[ -e $root$path && ! -e $base$path ]]; then left+=("$path"); fi
done <"$work/installed-paths"
check "no path the packages installed is left" [ "${#left[@]}" == 0 ]
check "no file named for us is left outside /tmp" \
  [ -z "$(find "$root/usr" "$root/etc" "$root/var" "$root/opt" -iname '*vuveza*' -print -quit)" ]

summary
