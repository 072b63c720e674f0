#!/usr/bin/env bash
# Installs the .deb built by `cpack -G DEB` into a clean Debian 12 chroot and starts the program
# there: the command-line tool calculates and writes a PDF, the window stays up on the offscreen
# platform. Slow and needs the Debian mirror, so it is not part of the normal test run.
#   sudo bash scripts/package-test.sh build-release/yusuan_2.30_amd64.deb
set -euo pipefail
deb=$(readlink -f "${1:?usage: package-test.sh PACKAGE.deb}")
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap and chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
root=$(mktemp -d /var/tmp/yusuan-chroot.XXXXXX)
cleanup() {
  for m in dev/pts dev proc sys; do umount -l "$root/$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "== debootstrap bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp "$deb" "$root/tmp/yusuan.deb"

echo "== apt-get install ./yusuan.deb"
chroot "$root" /usr/bin/env DEBIAN_FRONTEND=noninteractive bash -c \
  'apt-get update -qq && apt-get install -y -qq --no-install-recommends /tmp/yusuan.deb poppler-utils >/dev/null'

echo "== installed files"
chroot "$root" dpkg -L yusuan | grep -E 'bin/|applications|icons|说明书'
# 帮助 opens the manual from the program folder
chroot "$root" test -f /usr/lib/yusuan/软件说明书.html

echo "== yusuan-cli calc --pdf"
chroot "$root" yusuan-cli calc --province 北京 --city 北京 --P 3 --t 5 --pdf /tmp/report.pdf | head -3
chroot "$root" pdftotext /tmp/report.pdf - | grep -q '北京 - 北京'
chroot "$root" yusuan-cli curve --province 广东 --city 深圳西部流域 --P 1,100 --t 5,180

echo "== yusuan (window, offscreen) stays up for 5 s"
set +e
chroot "$root" /usr/bin/env QT_QPA_PLATFORM=offscreen HOME=/root timeout 5 yusuan
rc=$?
set -e
if [ "$rc" -ne 124 ]; then
  echo "the window ended by itself (exit $rc)" >&2
  exit 1
fi
echo "== the package installs and runs on a clean Debian 12"
