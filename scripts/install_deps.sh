#!/usr/bin/env bash
# Installs the Debian packages that the build needs, where they are
# missing: pkg-config, PCRE2 (the reading library's regular expressions)
# and ncursesw (the terminal of qhelp view). Fails when one is missing and
# cannot be installed, since the build cannot go on without it.
set -euo pipefail
missing=()
command -v pkg-config >/dev/null || missing+=(pkg-config)
if ! command -v pkg-config >/dev/null || ! pkg-config --exists libpcre2-8; then
  missing+=(libpcre2-dev)
fi
if ! command -v pkg-config >/dev/null || ! pkg-config --exists ncursesw; then
  missing+=(libncurses-dev)
fi
exec "$(dirname "$0")/install_packages.sh" "${missing[@]}"
