#!/usr/bin/env bash
# Builds the Debian package the way a distribution builds: the compiler and linker flags of
# dpkg-buildflags (hardening: fortify, stack protector, relro, bindnow), no tests, the update check
# left to the package manager, binaries stripped by cpack. Prints the path of the .deb.
#   bash scripts/build-deb.sh [BUILD_FOLDER]      (default build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# build type None: the flags above are the whole story, as in a Debian build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DYUSUAN_BUILD_TESTS=OFF -DYUSUAN_PACKAGE_UPDATES=ON \
  "-DCMAKE_CXX_FLAGS=$cflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "${launcher[@]}" >/dev/null
cmake --build "$build" --target yusuan yusuan-cli packed_docs -j"${JOBS:-2}"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/yusuan_*.deb
