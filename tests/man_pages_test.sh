#!/usr/bin/env bash
# The manual pages as groff and mandoc read them: groff warns of nothing,
# for a typesetter or a terminal; mandoc's lint finds no error; no page
# has a section twice; every command of qhelp has an entry of its own.
# A missing tool fails the test (scripts/install_test_tools.sh installs both).
#
#   man_pages_test.sh SOURCE_DIR
set -u
src=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }
for tool in groff mandoc; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing; scripts/install_test_tools.sh installs it"; exit 1; }
done
for page in "$src"/man/*.1; do
  name=$(basename "$page")
  for device in ps utf8; do
    out=$(groff -man -ww -z -T"$device" "$page" 2>&1) || fail "$name: groff -T$device failed"
    [[ -z $out ]] || fail "$name: groff -man -ww -z -T$device: $out"
  done
  out=$(mandoc -T lint -W error "$page" 2>&1) || fail "$name: mandoc -T lint: $out"
  twice=$(grep '^\.SH' "$page" | sort | uniq -d)
  [[ -z $twice ]] || fail "$name: a section stands twice: $twice"
done
# Each command is a tagged paragraph of its own: .TP, then its name.
for command in list show grep verify check build text source html view; do
  grep -Pzq "\n\.TP\n\.BI? $command( |\n)" "$src/man/qhelp.1" ||
    fail "qhelp.1: $command has no entry of its own (.TP before it)"
done
((failed == 0)) && echo "the manual pages are clean"
exit "$failed"
