#!/usr/bin/env bash
# Installs the Debian packages that the tests use, where they are missing,
# so that no test has a reason to skip (a test whose tool is missing
# fails). Fails when one cannot be installed.
#   man-db, bsdextrautils
#                     the installed manual pages, rendered (man, col): the
#                     tests' own and the machine's, as real text to build
#   perl              Unicode's names of characters (charnames), against
#                     which the tests check the names in messages
#   groff-base, mandoc
#                     the manual pages, read for the test of their markup
#   cmark             the README and docs/, rendered for the test of their
#                     links, and the Markdown export, rendered as a reader's
#                     renderer makes it
#   strace, valgrind  the fault sweeps: faults injected at each call, memcheck
#   util-linux        prlimit, unshare, setpriv: file-size limits, a small
#                     filesystem in a mount namespace, another user
#   clang             libFuzzer, for the fuzzing session of .ci/run
#   tmux, less        qhelp view and the pager in a real terminal
#   dpkg-dev          dpkg-shlibdeps, for the Depends of the packages' test
#   bash-completion, zsh, fish
#                     each shell completion, tested in its shell
set -euo pipefail
missing=()
# need COMMAND PACKAGE: the package, when the command is missing.
need() { command -v "$1" >/dev/null || missing+=("$2"); }
need man man-db
need col bsdextrautils
perl -Mcharnames=:full -e 1 2>/dev/null || missing+=(perl)
need groff groff-base
need mandoc mandoc
need cmark cmark
need strace strace
need valgrind valgrind
command -v prlimit >/dev/null && command -v unshare >/dev/null &&
  command -v setpriv >/dev/null || missing+=(util-linux)
need clang++ clang
need tmux tmux
need less less
need dpkg-shlibdeps dpkg-dev
[[ -f /usr/share/bash-completion/bash_completion ]] || missing+=(bash-completion)
need zsh zsh
need fish fish
exec "$(dirname "$0")/install_packages.sh" "${missing[@]}"
