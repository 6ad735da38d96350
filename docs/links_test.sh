#!/usr/bin/env bash
# The README and every page of docs/ as a CommonMark renderer reads them:
# each relative link and image names a file of the repository, and each
# #fragment a heading of the page it names (by the anchors GitHub makes);
# and the README stays a landing page of fewer than 200 lines.
#   links_test.sh SOURCE_DIR
set -euo pipefail
root=$(cd "$1" && pwd)
cd "$root"
if ! command -v cmark >/dev/null; then
  echo "FAIL: cmark is not installed (scripts/install_test_tools.sh installs it)"
  exit 1
fi
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The anchors of a page's headings: lower case, punctuation dropped, blanks
# as hyphens.
anchors() {
  cmark "$1" | sed -n -E 's/^<h[1-6]>(.*)<\/h[1-6]>$/\1/p' |
    sed -E 's/<[^>]*>//g; s/&amp;/\&/g; s/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g' |
    tr 'A-Z' 'a-z' | LC_ALL=C tr -d '!"#$%&'\''()*+,./:;<=>?@[\\]^`{|}~' | tr ' ' '-'
}

lines=$(wc -l <README.md)
((lines < 200)) || fail "README.md has $lines lines; a landing page has fewer than 200"

for page in README.md docs/*.md; do
  # --unsafe keeps raw HTML, so that its links and images are checked too.
  targets=$(cmark --unsafe "$page" | grep -o -E '(href|src)="[^"]*"' |
    sed -E 's/^(href|src)="//; s/"$//; s/&amp;/\&/g') || true
  while IFS= read -r target; do
    [[ -n $target && ! $target =~ ^[A-Za-z][A-Za-z0-9+.-]*: ]] || continue  # a URL
    path=${target%%#*}
    path=$(printf '%b' "${path//%/\\x}")  # cmark %-encodes blanks and UTF-8
    file=$page
    [[ -z $path ]] || file=$(realpath -m "$(dirname "$page")/$path")
    if [[ $file == /* && $file != "$root"/* ]] || [[ ! -e $file ]]; then
      fail "$page: $target: no such file in the repository"
    elif [[ $target == *'#'* && $file == *.md ]] &&
      ! anchors "$file" | grep -qxF -- "${target#*#}"; then
      fail "$page: $target: no such heading"
    fi
  done <<<"$targets"
done
((failed == 0)) && echo "every link of README.md and docs/*.md leads somewhere"
exit "$failed"
