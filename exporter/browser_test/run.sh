#!/usr/bin/env bash
# The pages of qhelp html in a real browser and in the Nu Html Checker.
#
#   run.sh QHELP QBUILD SOURCE_DIR WORK_DIR
#
# Compiles the sample help source, a real text (testdata/corpus, and the
# files of $QH_CORPUS_DIR up to 200 KB when that is set) and a hostile file, exports each
# as a site and as a single page, writes what `qhelp show` gives for every
# chapter, then checks all of it in one headless chromium session
# (check_site.js) and validates every page with vnu. Fails with a message
# where chromium, node, the npm packages (npm ci) or java are missing
# (scripts/install_browser_tools.sh installs them); chromium is found on
# PATH or in $QH_CHROMIUM.
set -euo pipefail
qhelp=$1 qbuild=$2 src=$3 work=$4
here=$src/exporter/browser_test
cannot_run() { echo "FAIL: cannot run: $*"; exit 1; }

chromium=${QH_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[[ -n $chromium && -x $chromium ]] ||
  cannot_run "no chromium (on PATH or in QH_CHROMIUM); scripts/install_browser_tools.sh installs it"
command -v node >/dev/null || cannot_run "no node"
[[ -d $here/node_modules/playwright-core && -f $here/node_modules/vnu-jar/build/dist/vnu.jar ]] ||
  cannot_run "the npm packages are missing; run: (cd exporter/browser_test && npm ci --ignore-scripts)"
command -v java >/dev/null || cannot_run "no java for the Nu Html Checker"

rm -rf "$work"
mkdir -p "$work"

# site NAME SOURCE: compiles SOURCE and exports it as NAME/site and
# NAME/single, with NAME/show/K.txt for each chapter and NAME/list.txt.
site() {
  local name=$1 source=$2 dir=$work/$1
  mkdir -p "$dir/show"
  cp "$source" "$dir/help.txt"
  (cd "$dir" && "$qbuild" help.txt >/dev/null) || { echo "qbuild failed on $source"; exit 1; }
  [[ -z ${3-} ]] || "$3" "$dir/help.HLX"
  export_site "$dir"
}

export_site() {
  local dir=$1 code
  "$qhelp" list "$dir/help.HLX" >"$dir/list.txt"
  for form in site single; do
    code=0
    "$qhelp" html "$dir/help.HLX" -o "$dir/$form" $([[ $form == single ]] && echo --single) \
      >/dev/null || code=$?
    [[ $code == 0 ]] || { echo "qhelp html exited $code on $dir"; exit 1; }
  done
  local n
  n=$(ls "$dir/site" | grep -c '^[0-9]*\.html$' || true)
  for ((k = 1; k <= n; ++k)); do
    "$qhelp" show "$dir/help.HLX" "#$k" >"$dir/show/$k.txt"
  done
  # The lines before the first chapter, where show gives them.
  "$qhelp" show "$dir/help.HLX" "#0" >"$dir/show/0.txt" 2>/dev/null || rm -f "$dir/show/0.txt"
}

# A chapter's Title patched in place to 20 bytes with blanks, which qbuild
# never writes: its entry is the second (bytes 27..53), the length first.
patch_title() {
  printf '\x14<img src=x onerror=a' | dd of="$1" bs=1 seek=27 conv=notrunc status=none
}

site sample "$src/examples/tools.txt"
site corpus "$src/testdata/corpus/rfc757.txt"
printf '%s\r\n' $'\f<img src=x onerror=alert(1)>' '<img src=x onerror=alert(1)> and <script>alert(2)</script>' \
  $'\f<script>alert(2)</script>' 'a "quoted" <b>bold</b> & amp' $'\f<svg/onload=alert(3)>' \
  'x" onmouseover="alert(4)' >"$work/hostile.txt"
site hostile "$work/hostile.txt" patch_title
dirs=("$work/sample" "$work/corpus" "$work/hostile")
if [[ -n ${QH_CORPUS_DIR-} ]]; then
  # The corpus's files up to 200 KB: every kind of text it holds, while the
  # largest (thousands of pages through the validator) would add minutes
  # and nothing new.
  for f in "$QH_CORPUS_DIR"/*; do
    [[ -f $f && $f != *.md && $(stat -c %s "$f") -le 200000 ]] || continue
    name=extra-$(basename "$f" | tr -c 'A-Za-z0-9\n' _)
    site "$name" "$f"
    dirs+=("$work/$name")
  done
fi

QH_CHROMIUM=$chromium node "$here/check_site.js" "$work" "${dirs[@]}"

# vnu exits 1 on any error; warnings are shown but do not fail.
pages=()
for d in "${dirs[@]}"; do pages+=("$d"/site/*.html "$d/single/index.html"); done
# The checker cannot work out hash sources and says so for each inline
# style sheet and script; the browser checks that the policy lets them run.
java -Xss4m -jar "$here/node_modules/vnu-jar/build/dist/vnu.jar" --also-check-css \
  --filterpattern '.*violates Content Security Policy.*' "${pages[@]}"
echo "vnu: ${#pages[@]} pages valid"
