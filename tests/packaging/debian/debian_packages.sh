#!/usr/bin/env bash
# The Debian packages as an operator installs them. Builds them from a copy
# of the source tree with Debian's tools (dpkg-buildpackage, debhelper),
# checks them with lintian (no error), and installs them with dpkg into a
# Debian root of the test's own: mmdebstrap of this machine's release from
# its apt sources, with the packages' dependencies and nothing else. There
# installed_packages.sh runs, in mount and PID namespaces of its own, so
# that every process and mount it starts goes with it. Where no such root
# can be had, the packages are installed onto the machine with apt and
# purged afterwards. Everything is removed at the end, also on failure.
#
#   debian_packages.sh SOURCE_DIR
# Needs root, the Debian packages debhelper, lintian and mmdebstrap
# (.ci/debian installs them), and the machine's apt sources.
set -euo pipefail
source=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "building a root and installing packages needs root"

work=$(mktemp -d /tmp/whereabouts-debian.XXXXXX)
chmod 755 "$work"  # the server's user works below it
installed_on_machine=""
cleanup() {
  if [ -n "$installed_on_machine" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $installed_on_machine >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
started=$(date +%s)
step() { echo "$(($(date +%s) - started)) s: $*"; }

# The packages, from a copy of the source (dpkg-buildpackage writes them
# beside the source folder).
mkdir "$work/source"
if [ -d "$source/.git" ]; then
  git -C "$source" ls-files -co --exclude-standard -z | (cd "$source" && tar --null -cf - -T -) | tar -C "$work/source" -xf -
else
  tar -C "$source" --exclude='./build*' --exclude=./python/build -cf - . | tar -C "$work/source" -xf -
fi
step "building the packages"
(cd "$work/source" && DEB_BUILD_OPTIONS="nocheck noautodbgsym parallel=$(nproc)" \
   dpkg-buildpackage -b -uc -us >"$work/build.log" 2>&1) || { tail -n 40 "$work/build.log"; fail "dpkg-buildpackage"; }
debs=$(cd "$work" && ls ./*.deb)
packages=$(for deb in $debs; do dpkg-deb -f "$work/$deb" Package; done)
for wanted in libwhereabouts0 libwhereabouts-dev whereabouts postgresql-15-whereabouts python3-whereabouts; do
  grep -qx "$wanted" <<<"$packages" || fail "no package $wanted: $packages"
done

step "lintian"
lintian --fail-on error "$work"/*.changes ||
  fail "lintian found errors"

# Their dependencies from the registry: every package named, without
# versions, but for the packages themselves (the first of alternatives).
deps=$(for deb in $debs; do dpkg-deb -f "$work/$deb" Depends; done | tr ',' '\n' |
       sed -e 's/|.*//' -e 's/(.*)//' -e 's/:any//' -e 's/[[:space:]]//g' | sort -u | grep -vxF "$packages" |
       paste -sd, -)
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || sources=/etc/apt/sources.list
root=$work/root
step "a $release root with $deps"
if mmdebstrap --mode=root --variant=essential --include="$deps" "$release" "$root" "$sources" \
     >"$work/root.log" 2>&1; then
  mkdir "$root/packages"
  for deb in $debs; do cp "$work/$deb" "$root/packages/"; done
  chroot "$root" /bin/sh -c 'dpkg -i /packages/*.deb' >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg -i in the root"; }
  cp "$here/installed_packages.sh" "$root/installed_packages.sh"
  mkdir -m 1777 "$root/work"
  step "the packages at work in the root"
  unshare --mount --pid --fork --mount-proc="$root/proc" bash -euc '
    mount -t tmpfs tmpfs "$1/dev/shm"
    chroot "$1" /bin/sh /installed_packages.sh postgres /work' - "$root"
else
  tail -n 20 "$work/root.log"
  echo "no root of the test's own could be had: the packages go onto this machine, and are purged afterwards"
  installed_on_machine=$(tr '\n' ' ' <<<"$packages")
  (cd "$work" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $debs) \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install of the packages"; }
  mkdir -m 1777 "$work/check"
  bash "$here/installed_packages.sh" postgres "$work/check"
fi
step "done"
