#!/usr/bin/env bash
# Checks the .deb built by scripts/build-deb.sh: lintian finds no error or warning, the AppStream
# metainfo and the desktop entry validate; then installs it into a clean Debian 12 chroot (only
# its Depends, no Recommends) where an ordinary user calculates, writes a PDF, adds a custom
# formula in the documented file and computes with it, and starts the window. Slow and needs the
# Debian mirror, so it is not part of the normal test run.
#   sudo bash scripts/package-test.sh build-deb/yusuan_2.30_amd64.deb
set -euo pipefail
deb=$(readlink -f "${1:?usage: package-test.sh PACKAGE.deb}")
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap and chroot)" >&2; exit 2; }
for tool in debootstrap lintian appstreamcli desktop-file-validate; do
  command -v $tool >/dev/null || { echo "$tool is missing: bash scripts/install-deps.sh" >&2; exit 2; }
done
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
root=$(mktemp -d /var/tmp/yusuan-chroot.XXXXXX)
chmod 755 "$root" # it becomes "/" for an ordinary user too
unpacked=$(mktemp -d)
cleanup() {
  for m in dev/pts dev proc sys; do umount -l "$root/$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$root" "$unpacked"
}
trap cleanup EXIT

echo "== lintian (any error or warning fails)"
lintian --display-info --fail-on error,warning "$deb"

echo "== appstreamcli validate, desktop-file-validate"
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$unpacked"/usr/share/applications/yusuan.desktop

echo "== debootstrap bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp "$deb" "$root/tmp/yusuan.deb"

echo "== apt-get install ./yusuan.deb (without Recommends)"
chroot "$root" /usr/bin/env DEBIAN_FRONTEND=noninteractive bash -c \
  'apt-get update -qq && apt-get install -y -qq --no-install-recommends /tmp/yusuan.deb poppler-utils >/dev/null'

echo "== installed files"
chroot "$root" dpkg -L yusuan | grep -E 'bin/|applications|icons|metainfo|man1|说明书|copyright|changelog'
# the manual once, with the package's documents, where 帮助 > 帮助 finds it
chroot "$root" test -f /usr/share/doc/yusuan/软件说明书.html
if chroot "$root" dpkg -L yusuan | grep -v '^/usr/share/doc/' | grep -q '说明书'; then
  echo "the manual is installed outside /usr/share/doc/yusuan" >&2
  exit 1
fi

# everything below runs as an ordinary user with a home of their own
chroot "$root" useradd --create-home designer
as_user() { chroot --userspec=designer:designer "$root" /usr/bin/env HOME=/home/designer "$@"; }

echo "== --version"
as_user yusuan --version
as_user yusuan-cli --version

echo "== yusuan-cli calc --pdf"
as_user yusuan-cli calc --province 北京 --city 北京 --P 3 --t 5 --pdf /home/designer/report.pdf | head -3
as_user pdftotext /home/designer/report.pdf - | grep -q '北京 - 北京'
as_user yusuan-cli curve --province 广东 --city 深圳西部流域 --P 1,100 --t 5,180

echo "== a custom formula in the documented file, computed with"
# The installed program folder belongs to root, so the user's formulas live in the user's data
# folder, which the tool reads without being told; the line is the README's example, the file GBK
# with CR LF.
as_user mkdir -p /home/designer/.local/share/yusuan
printf '50001|河北|石家庄|4369|2001|0.811||8|0.711\r\n' | iconv -f UTF-8 -t GBK |
  as_user tee /home/designer/.local/share/yusuan/自定义暴雨强度公式.txt >/dev/null
as_user yusuan-cli formulas 河北 石家庄
intensity=$(as_user yusuan-cli intensity --province 河北 --city 石家庄 --P 3 --t 10)
echo "$intensity"
echo "$intensity" | grep -q '^q = [0-9.]* L/s·ha$'
# the report computes with the user's formula (its numbers, as the file gives them)
report=$(as_user yusuan-cli calc --province 河北 --city 石家庄 --F 800)
grep -qF 'q=2001(1+0.811lgP)/(t+8)^0.711' <<<"$report"

echo "== yusuan (window, offscreen) stays up for 5 s"
set +e
as_user QT_QPA_PLATFORM=offscreen timeout 5 yusuan
rc=$?
set -e
if [ "$rc" -ne 124 ]; then
  echo "the window ended by itself (exit $rc)" >&2
  exit 1
fi
echo "== the package is lintian-clean, installs and runs on a clean Debian 12"
