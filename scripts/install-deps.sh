#!/usr/bin/env bash
# Installs what building, running and testing 澜禾雨算 needs on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build pkg-config clang-format \
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev qt6-charts-dev libqt6opengl6-dev \
  poppler-utils dpkg-dev file \
  libsqlcipher-dev sqlcipher libzip-dev zlib1g-dev libxlsxwriter-dev libsodium-dev openssl \
  libeigen3-dev libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-wqy-microhei fonts-noto-cjk xvfb xauth imagemagick libxkbcommon-x11-0 libxcb-cursor0 \
  qt6-qpa-plugins qt6-translations-l10n libqt6svg6 qt6-svg-dev \
  lintian appstream desktop-file-utils debootstrap \
  python3-ezdxf librecad >/dev/null
