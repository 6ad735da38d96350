#!/usr/bin/env bash
# The Debian packages as a user meets them: scripts/package.sh makes them
# (a release build for /usr, then cpack), dpkg-deb lists them and shows
# their control fields, and they are unpacked into a folder of their own,
# where the packaged programs run, the packaged library builds the example
# program, and each completion lies where its shell looks.
# Usage: package_test.sh SOURCE_DIR WORK_DIR CXX
set -uo pipefail
source=$1 work=$2 cxx=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

missing=()
for tool in dpkg-deb dpkg-shlibdeps cpack pkg-config zsh fish; do
  command -v $tool >/dev/null || missing+=($tool)
done
[[ -f /usr/share/bash-completion/bash_completion ]] || missing+=(bash-completion)
if ((${#missing[@]})); then
  echo "FAIL: ${missing[*]} missing (scripts/install_test_tools.sh installs them)"
  exit 1
fi

# The build stays from run to run; what is unpacked and run does not.
mkdir -p "$work" && rm -rf "$work/root" "$work/run" && mkdir "$work/root" "$work/run" || exit 1
if ! debs=$(QH_JOBS=4 "$source/scripts/package.sh" "$work/build"); then
  echo "FAIL: scripts/package.sh failed"
  exit 1
fi
arch=$(dpkg --print-architecture)
tools=$(grep "/qhelp-tools_[^/]*_$arch\.deb\$" <<<"$debs")
dev=$(grep "/libqhelp-dev_[^/]*_$arch\.deb\$" <<<"$debs")
if [[ $(wc -l <<<"$debs") != 2 || ! -f $tools || ! -f $dev ]]; then
  echo "FAIL: scripts/package.sh printed no qhelp-tools and libqhelp-dev packages:"
  echo "$debs"
  exit 1
fi

# The control fields.
field() { dpkg-deb -f "$1" "$2"; }
for deb in "$tools" "$dev"; do
  info=$(dpkg-deb -I "$deb") || fail "dpkg-deb -I $deb"
  [[ $(field "$deb" Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] ||
    fail "$deb: Maintainer is no name and address: $(field "$deb" Maintainer)"
  [[ $(field "$deb" Description | wc -l) -ge 4 ]] || fail "$deb: no long description"
  [[ $(field "$deb" Priority) == optional ]] || fail "$deb: Priority"
  for here in "$source" "$work" "$HOME"; do
    [[ $info != *"$here"* ]] || fail "$deb: the control fields name $here"
  done
done
[[ $(field "$tools" Section) == utils ]] || fail "qhelp-tools: Section $(field "$tools" Section)"
[[ $(field "$dev" Section) == libdevel ]] || fail "libqhelp-dev: Section $(field "$dev" Section)"
# Depends of the programs from dpkg-shlibdeps, with versions.
depends=$(field "$tools" Depends)
for library in libc6 libstdc++6 libpcre2-8-0 libncursesw6; do
  [[ ", $depends" == *", $library (>= "* ]] || fail "qhelp-tools Depends lacks $library: $depends"
done
for needed in libpcre2-dev pkg-config; do
  [[ $(field "$dev" Depends) == *$needed* ]] || fail "libqhelp-dev Depends lacks $needed"
done

# The files: the programs' in one package, the library's in the other, all
# owned by root.
listing() { dpkg-deb -c "$1" | awk '{ print $2, $NF }'; }
tools_list=$(listing "$tools") dev_list=$(listing "$dev")
has() {  # has LIST NAME...: each NAME (an extended regular expression) is listed
  local list=$1 name
  shift
  for name; do
    grep -qE "^root/root \./$name\$" <<<"$list" || fail "no $name in the package"
  done
}
has "$tools_list" usr/bin/qbuild usr/bin/qunbuild usr/bin/qhelp \
  usr/share/man/man1/qbuild.1 usr/share/man/man1/qunbuild.1 usr/share/man/man1/qhelp.1 \
  usr/share/bash-completion/completions/qhelp "usr/share/zsh/[^/]+/_qhelp" \
  usr/share/fish/vendor_completions.d/qhelp.fish
has "$dev_list" usr/include/qhelp/help_file.h usr/include/qhelp/lookup.h \
  usr/include/qhelp/platform/platform.h "usr/lib/[^/]+/libqhelp_reading.a" \
  "usr/lib/[^/]+/libqhelp_support.a" "usr/lib/[^/]+/cmake/qhelp/qhelpConfig.cmake" \
  "usr/lib/[^/]+/cmake/qhelp/qhelpTargets.cmake" "usr/lib/[^/]+/pkgconfig/qhelp.pc"
! grep -vq '^root/root ' <<<"$tools_list$dev_list" || fail "a packaged file is not root's"
! grep -qE '/(include|lib)/' <<<"$tools_list" || fail "qhelp-tools holds library files"
! grep -qE '/(bin|share)/' <<<"$dev_list" || fail "libqhelp-dev holds files of the programs"

root=$work/root
dpkg-deb -x "$tools" "$root" && dpkg-deb -x "$dev" "$root" || fail "dpkg-deb -x"
! grep -rl -e "$source" -e "$work" "$root" || fail "packaged files name folders of this build"

# The packaged programs, on the sample.
cd "$work/run" || exit 1
version=$("$root/usr/bin/qhelp" --version) || fail "qhelp --version failed"
[[ $version == "qhelp $(field "$tools" Version | sed 's/-[^-]*$//')" ]] ||
  fail "qhelp --version gives '$version' in package $(field "$tools" Version)"
cp "$source/examples/tools.txt" . && "$root/usr/bin/qbuild" tools.txt >/dev/null ||
  fail "the packaged qbuild failed"
shown=$("$root/usr/bin/qhelp" show --no-pager tools.HLX Format) || fail "qhelp show failed"
# The chapter's source lines, from code page 437, its chapter line as show
# gives it in a pipe: a heading without its form feed.
wanted=$(awk '/^\fFormat/ { on = 1; print; next } /^\f/ { on = 0 } on' tools.txt |
  tr -d '\r' | iconv -f CP437 -t UTF-8 | sed $'1s/^\f//')
[[ $(wc -l <<<"$wanted") -gt 10 && $shown == "$wanted" ]] ||
  fail "qhelp show tools.HLX Format gives:"$'\n'"$shown"$'\n'"instead of:"$'\n'"$wanted"
"$root/usr/bin/qunbuild" tools.HLX >/dev/null && cmp -s tools.txt tools.HLP ||
  fail "the packaged qunbuild does not give tools.txt back"
[[ $("$root/usr/bin/qhelp" list --names tools.HLX | tr '\n' ' ') == "Overview qbuild qunbuild Format Limits " ]] ||
  fail "qhelp list --names tools.HLX"

# An application built against the packaged library, both ways it offers.
libdir=$(dirname "$(find "$root/usr/lib" -name qhelp.pc)")
if flags=$(PKG_CONFIG_PATH=$libdir pkg-config --cflags --libs qhelp); then
  "$cxx" -std=c++20 -o help_lookup_pc "$source/examples/help_lookup.cc" $flags &&
    [[ $(./help_lookup_pc tools.HLX Format) == "$shown" ]] ||
    fail "help_lookup built with pkg-config"
else
  fail "pkg-config finds no qhelp in the package"
fi
if cmake -S "$source/examples" -B example -DCMAKE_PREFIX_PATH="$root/usr" \
  -DCMAKE_CXX_COMPILER="$cxx" >/dev/null && cmake --build example >/dev/null; then
  [[ $(example/help_lookup tools.HLX Format) == "$shown" ]] || fail "help_lookup built with CMake"
else
  fail "help_lookup does not build with find_package(qhelp) from the package"
fi

# Each completion where its shell looks, as it stands in the source.
bash_dir=$(pkg-config --variable=completionsdir bash-completion)
fish_dir=$(pkg-config --variable=completionsdir fish)
zsh_dir=$(grep -oE '/usr/share/zsh/[^/]+/_qhelp$' <<<"$tools_list" | sed 's:/_qhelp$::')
cmp -s "$root$bash_dir/qhelp" "$source/completions/qhelp.bash" || fail "no bash completion in $bash_dir"
cmp -s "$root$fish_dir/qhelp.fish" "$source/completions/qhelp.fish" || fail "no fish completion in $fish_dir"
zsh -fc 'print -l $fpath' | grep -qxF "$zsh_dir" &&
  cmp -s "$root$zsh_dir/_qhelp" "$source/completions/_qhelp" ||
  fail "no zsh completion in a folder of zsh's fpath"

if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "the packages hold what they must:"
sed 's:.*/::' <<<"$debs"
