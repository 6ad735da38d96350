#!/usr/bin/env bash
# Installs the Debian packages that the build and its tests need, where
# they are missing: pkg-config, PCRE2 (the reading library's regular
# expressions) and ncursesw (the terminal of qhelp view) for the build;
# man-db (the tests render the installed manual pages) and cmark (the
# CommonMark renderer of the documentation's link test) for the tests.
# Fails only when a package is missing and cannot be installed, since the
# build or its tests cannot go on without it.
set -euo pipefail
missing=()
# need COMMAND PACKAGE: the package, when the command is missing.
need() { command -v "$1" >/dev/null || missing+=("$2"); }
need pkg-config pkg-config
if ! command -v pkg-config >/dev/null || ! pkg-config --exists libpcre2-8; then
  missing+=(libpcre2-dev)
fi
if ! command -v pkg-config >/dev/null || ! pkg-config --exists ncursesw; then
  missing+=(libncurses-dev)
fi
need man man-db
need cmark cmark
((${#missing[@]})) || exit 0

sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo -n)
echo "installing ${missing[*]}"
if ! { "${sudo[@]}" apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"; } >/dev/null 2>&1; then
  echo "error: could not install ${missing[*]}; install them and try again" >&2
  exit 1
fi
