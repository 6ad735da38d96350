#!/usr/bin/env bash
# Builds the tools, compiles the sample help source, decompiles the result,
# shows that the text came back byte for byte, then lists and verifies the
# compiled file with qhelp, shows a chapter with qhelp view in a pipe, and
# edits the file as a modern text: qhelp text, then qhelp source and qhelp
# build give back what qunbuild and qbuild wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh  # the -dev packages the build needs, when missing
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQH_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" >/dev/null
bin=build/release
rm -rf out && mkdir out
cp examples/tools.txt out/
cd out
echo "\$ qbuild tools.txt"
../$bin/compiler/qbuild tools.txt | tr '\r' '\n'
echo "\$ qunbuild tools.HLX"
../$bin/decompiler/qunbuild tools.HLX | tr -d '\r'
ls -l tools.txt tools.HLX tools.HLP
if cmp tools.txt tools.HLP; then
  echo "round trip: tools.HLP is byte for byte tools.txt"
else
  echo "round trip: tools.HLP differs from tools.txt" >&2
  exit 1
fi
echo "\$ qhelp list tools.HLX"
../$bin/cli/qhelp list tools.HLX
echo "\$ qhelp verify tools.HLX"
../$bin/cli/qhelp verify tools.HLX
echo "\$ qhelp show --no-pager tools.HLX limits"
../$bin/cli/qhelp show --no-pager tools.HLX limits
echo "\$ qhelp grep -n -i nibble tools.HLX"
../$bin/cli/qhelp grep -n -i nibble tools.HLX
echo "\$ qhelp view tools.HLX qun | head -5    # full-screen on a terminal; in a pipe, as show"
../$bin/cli/qhelp view tools.HLX qun | head -5
echo "\$ qhelp text tools.HLX -o tools.utf8; qhelp source tools.utf8 -o back.txt"
../$bin/cli/qhelp text tools.HLX -o tools.utf8
../$bin/cli/qhelp source tools.utf8 -o back.txt
echo "\$ qhelp build -v -o back.HLX back.txt"
../$bin/cli/qhelp build -v -o back.HLX back.txt
if cmp back.txt tools.HLP && cmp back.HLX tools.HLX; then
  echo "edited as UTF-8: back.txt is qunbuild's tools.HLP, back.HLX is qbuild's tools.HLX"
else
  echo "edited as UTF-8: the files differ" >&2
  exit 1
fi
