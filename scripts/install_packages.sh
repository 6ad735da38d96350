#!/usr/bin/env bash
# Installs the Debian packages named on the command line with apt-get (as
# root, or through sudo -n). What the other install scripts share.
# Fails with a message when they cannot be installed.
#
#   scripts/install_packages.sh PACKAGE...
set -euo pipefail
(($#)) || exit 0
sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo -n)
command -v apt-get >/dev/null ||
  { echo "error: no apt-get here; install $* and try again" >&2; exit 1; }
echo "installing $*"
if ! { "${sudo[@]}" apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$@"; } >/dev/null 2>&1; then
  echo "error: could not install $*; install them and try again" >&2
  exit 1
fi
