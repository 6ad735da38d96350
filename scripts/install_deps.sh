#!/usr/bin/env bash
# Installs the Debian packages that the build and its tests need, where
# they are missing: pkg-config, PCRE2 (the reading library's regular
# expressions), ncursesw (the terminal of qhelp view) and cmark (the
# CommonMark renderer that the tests render qhelp's Markdown pages with).
# Fails only when a package is missing and cannot be installed, since the
# build or its tests cannot go on without it.
set -euo pipefail
missing=()
command -v pkg-config >/dev/null || missing+=(pkg-config)
if ! command -v pkg-config >/dev/null || ! pkg-config --exists libpcre2-8; then
  missing+=(libpcre2-dev)
fi
if ! command -v pkg-config >/dev/null || ! pkg-config --exists ncursesw; then
  missing+=(libncurses-dev)
fi
command -v cmark >/dev/null || missing+=(cmark)
((${#missing[@]})) || exit 0

sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo -n)
echo "installing ${missing[*]}"
if ! { "${sudo[@]}" apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"; } >/dev/null 2>&1; then
  echo "error: could not install ${missing[*]}; install them and try again" >&2
  exit 1
fi
