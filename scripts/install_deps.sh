#!/usr/bin/env bash
# Installs the Debian packages that the build needs, where they are
# missing: pkg-config, PCRE2 (the reading library's regular expressions),
# ncursesw (the terminal of qhelp view), man-db and col (the tests render
# the installed manual pages) and Perl's Unicode names (the tests check
# the names of characters in messages against them). Fails only when a
# package is missing and cannot be installed, since the build or its tests
# cannot go on without it.
set -euo pipefail
missing=()
command -v pkg-config >/dev/null || missing+=(pkg-config)
if ! command -v pkg-config >/dev/null || ! pkg-config --exists libpcre2-8; then
  missing+=(libpcre2-dev)
fi
if ! command -v pkg-config >/dev/null || ! pkg-config --exists ncursesw; then
  missing+=(libncurses-dev)
fi
command -v man >/dev/null || missing+=(man-db)
command -v col >/dev/null || missing+=(bsdextrautils)
perl -Mcharnames=:full -e 1 2>/dev/null || missing+=(perl)
((${#missing[@]})) || exit 0

sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo -n)
echo "installing ${missing[*]}"
if ! { "${sudo[@]}" apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"; } >/dev/null 2>&1; then
  echo "error: could not install ${missing[*]}; install them and try again" >&2
  exit 1
fi
