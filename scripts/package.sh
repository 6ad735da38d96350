#!/usr/bin/env bash
# Makes the Debian packages: a release build for the prefix /usr, then
# cpack -G DEB. Prints the path of each .deb: qhelp-tools (the programs,
# manual pages and shell completions) and libqhelp-dev (the reading
# library). Install them with apt install ./FILE.deb.
# Usage: scripts/package.sh [BUILD_DIR]   (default build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh  # the build's -dev packages, when missing
command -v dpkg-shlibdeps >/dev/null || scripts/install_packages.sh dpkg-dev
dir=${1:-build/package}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQH_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$dir" -j"${QH_JOBS:-$(nproc)}" >/dev/null
if ! log=$(cd "$dir" && cpack -G DEB 2>&1); then
  echo "$log" >&2
  exit 1
fi
sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$log"
