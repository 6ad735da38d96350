#!/usr/bin/env bash
# qhelp's completions in their shells: bash (with bash-completion), zsh and
# fish are each given the words of a command line, and the words each
# offers are held to a table. The commands and options they offer are also
# held to what qhelp --help and each command's --help list, so that the
# completions cannot drift from the program.
# Usage: completion_test.sh QHELP QBUILD SOURCE_DIR WORK_DIR
set -uo pipefail
qhelp=$1 qbuild=$2 completions=$3/completions work=$4
bash_completion=/usr/share/bash-completion/bash_completion

missing=()
[[ -f $bash_completion ]] || missing+=(bash-completion)
command -v zsh >/dev/null || missing+=(zsh)
command -v fish >/dev/null || missing+=(fish)
if ((${#missing[@]})); then
  echo "FAIL: ${missing[*]} missing (scripts/install_test_tools.sh installs them)"
  exit 1
fi

# The shells find qhelp on PATH, as a user's do; the files to complete lie
# in a folder of their own.
rm -rf "$work" && mkdir -p "$work/bin" "$work/files/sub" || exit 1
ln -s "$qhelp" "$work/bin/qhelp" && PATH=$work/bin:$PATH
cd "$work/files" || exit 1
cp "$3/examples/tools.txt" . && "$qbuild" tools.txt >/dev/null && cp tools.HLX lower.hlx || exit 1
# Chapter names of awkward shapes; a blank in a name only an edited index
# holds.
printf '\fTwo_words\r\n1\r\n\fit'\''s\r\n2\r\n\fsay"hi"\r\n3\r\n\fback\\slash\r\n4\r\n' >odd.txt
printf '\fit'\''s\r\n5\r\n\f#1\r\n6\r\n\f\x82t\x82\r\n7\r\n\fdo$HOME*\r\n8\r\n' >>odd.txt
printf '\ftab\there\r\n9\r\n\f-dash\r\n10\r\n' >>odd.txt
"$qbuild" odd.txt >/dev/null && perl -0pi -e 's/Two_words/Two words/' odd.HLX && rm odd.txt ||
  exit 1

# What each shell offers for a line, one word a line, sorted; a folder
# without its closing slash.
offers_bash() {
  bash --norc --noprofile "$completions/bash_offers.bash" "$bash_completion" \
    "$completions/qhelp.bash" "$1"
}
offers_zsh() { zsh -f "$completions/zsh_offers.zsh" "$completions" "$1"; }
offers_fish() {
  fish --no-config -c 'source $argv[1]; and complete -C $argv[2]' \
    "$completions/qhelp.fish" "$1" | cut -f1
}

failures=0
# expect LINE [= WORD...] [+ WORD...] [- WORD...]: with "=" each shell
# offers exactly the words, with "+" at least these, with "-" none of these.
expect() {
  local line=$1 mode= exactly= word shell got problem
  shift
  local -a exact=() some=() none=()
  for word; do
    case $mode,$word in
      *,= | *,+ | *,-) mode=$word && [[ $mode == = ]] && exactly=1 ;;
      =,*) exact+=("$word") ;;
      +,*) some+=("$word") ;;
      -,*) none+=("$word") ;;
    esac
  done
  for shell in bash zsh fish; do
    if ! got=$("offers_$shell" "$line"); then
      echo "FAIL [$shell] '$line': the shell gave no answer"
      ((failures++))
      continue
    fi
    got=$(sed 's:/$::' <<<"$got" | LC_ALL=C sort -u)
    problem=
    if [[ $exactly && $got != "$(printf '%s\n' "${exact[@]}" | LC_ALL=C sort -u)" ]]; then
      problem=" offers exactly: ${exact[*]}"
    fi
    for word in "${some[@]}"; do
      grep -qxF -- "$word" <<<"$got" || problem+=" offers $word"
    done
    for word in "${none[@]}"; do
      ! grep -qxF -- "$word" <<<"$got" || problem+=" offers no $word"
    done
    if [[ $problem ]]; then
      echo "FAIL [$shell] '$line':$problem; offered:" $got
      ((failures++))
    fi
  done
}

hlx=(tools.HLX lower.hlx odd.HLX sub)
odd=('Two words' "it's" 'say"hi"' 'back\slash' '#5' '#6' 'été' 'do$HOME*' '#9' -dash)
tools=(Overview qbuild qunbuild Format Limits)
expect 'qhelp sh' = show
expect 'qhelp show ' = "${hlx[@]}"
expect 'qhelp show t' = tools.HLX
expect 'qhelp show tools.HLX ' = "${tools[@]}"
expect 'qhelp show tools.HLX q' = qbuild qunbuild
expect 'qhelp show --raw tools.HLX --no-pager Li' = Limits
expect 'qhelp show -- tools.HLX O' = Overview
expect 'qhelp view tools.HLX F' = Format
expect 'qhelp view tools.HLX Format ' - "${tools[@]}"
expect 'qhelp show none.HLX ' =
expect 'qhelp show odd.HLX ' = "${odd[@]}"
expect 'qhelp show "odd.HLX" i' = "it's"
expect "qhelp show odd.HLX 'Two" = 'Two words'
expect 'qhelp show odd.HLX Two\ w' = 'Two words'
expect 'qhelp show odd.HLX "say\"' = 'say"hi"'
expect 'qhelp view odd.HLX back\\' = 'back\slash'
expect "qhelp view odd.HLX 'do\$" = 'do$HOME*'
expect 'qhelp grep ' =
expect 'qhelp grep -i x ' = "${hlx[@]}"
expect 'qhelp grep -m ' =
expect 'qhelp grep -C 2 x ' = "${hlx[@]}"
expect 'qhelp grep -nA 2 x ' = "${hlx[@]}"
expect 'qhelp list tools.HLX ' = "${hlx[@]}"
expect 'qhelp verify l' = lower.hlx
expect 'qhelp check ' + tools.txt tools.HLX sub
expect 'qhelp build -o ' + tools.txt sub
expect 'qhelp build --chapter-at ' =
expect 'qhelp source --chapter-at x ' + tools.txt
expect 'qhelp text -fo out ' = "${hlx[@]}"
expect 'qhelp html tools.HLX -o ' = sub
expect 'qhelp html -o sub ' = "${hlx[@]}"

# The commands and each command's options, as the program lists them.
commands=$("$qhelp" --help | sed -n 's/^  qhelp \([a-z]*\) .*/\1/p')
[[ $commands ]] || { echo "FAIL: qhelp --help lists no commands"; exit 1; }
expect 'qhelp ' = $commands
expect 'qhelp -' = -h --help --version
for command in $commands; do
  options=$("$qhelp" "$command" --help |
    sed -n 's/^  \(-[[:alnum:]]\), \(--[[:alnum:]-]*\).*/\1 \2/p; s/^      \(--[[:alnum:]-]*\).*/\1/p')
  expect "qhelp $command -" = -h --help $options
done

if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "every shell offers what it must"
