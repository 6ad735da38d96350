#!/usr/bin/env bash
# Installs the Debian packages that the fault sweeps, the fuzzers and the
# terminal tests use, where they are missing: strace, valgrind, util-linux
# (prlimit, unshare, setpriv), clang (libFuzzer), tmux (qhelp view and the
# pager in a real terminal) and less (the pager). Goes on where one cannot
# be installed: the tests that need it then fail with a message.
missing=()
command -v strace >/dev/null || missing+=(strace)
command -v valgrind >/dev/null || missing+=(valgrind)
command -v prlimit >/dev/null && command -v unshare >/dev/null &&
  command -v setpriv >/dev/null || missing+=(util-linux)
command -v clang++ >/dev/null || missing+=(clang)
command -v tmux >/dev/null || missing+=(tmux)
command -v less >/dev/null || missing+=(less)
((${#missing[@]})) || exit 0

sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo -n)
if ! command -v apt-get >/dev/null; then
  echo "note: no apt-get; not installed: ${missing[*]}"
  exit 0
fi
echo "installing ${missing[*]}"
if ! { "${sudo[@]}" apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"; } >/dev/null 2>&1; then
  echo "note: could not install ${missing[*]}; the tests that need them will fail"
fi
exit 0
