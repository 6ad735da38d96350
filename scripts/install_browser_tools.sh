#!/usr/bin/env bash
# Installs what the browser test of qhelp html uses, where it is missing:
# Debian's chromium, node and npm, a Java runtime (for the Nu Html
# Checker), the DejaVu fonts, and the test's npm packages (playwright-core
# and vnu-jar, exactly as package-lock.json gives them). Goes on where
# one cannot be installed: the browser test then fails with a message.
cd "$(dirname "$0")/.."
missing=()
command -v chromium >/dev/null || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
command -v java >/dev/null || missing+=(default-jre-headless)
[[ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ]] || missing+=(fonts-dejavu-core)
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) == 0 ]] || sudo=(sudo -n)
  if command -v apt-get >/dev/null; then
    echo "installing ${missing[*]}"
    { "${sudo[@]}" apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"; } \
      >/dev/null 2>&1 || echo "note: could not install ${missing[*]}; the browser test will fail"
  else
    echo "note: no apt-get; not installed: ${missing[*]}"
  fi
fi
# The packages' own install scripts are not run: vnu-jar's would fetch a
# Java runtime, and the machine's is used instead.
dir=exporter/browser_test
installed() {  # every package at the version package.json names
  (cd "$dir" && node -e 'for (const [name, version] of Object.entries(require("./package.json").devDependencies))
    if (require("./node_modules/" + name + "/package.json").version !== version) process.exit(1)') 2>/dev/null
}
if command -v npm >/dev/null && ! installed; then
  (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund >/dev/null 2>&1) ||
    echo "note: npm ci failed in $dir; the browser test will fail"
fi
exit 0
