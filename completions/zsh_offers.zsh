#!/usr/bin/env zsh
# Test support: prints, one a line, the words zsh's completion offers for a
# command line. An interactive zsh under a pseudo-terminal, with the
# completion functions of FOLDER first in its fpath, is given the line and
# a Tab; compadd is wrapped to note the words that match before it adds
# them. Exit status 2 when the shell does not answer.
# Usage: zsh zsh_offers.zsh FOLDER LINE
emulate -L zsh
zmodload zsh/zpty || exit 2
local folder=$1 line=$2
local out=$(mktemp) setup=$(mktemp)

# No listing and no questions: only the words matter.
cat > $setup <<END
PS1='' RPS1=''
fpath=(${(q)folder} \$fpath)
autoload -Uz compinit && compinit -u -D
unsetopt auto_list list_beep
compadd() {
  local -a qh_options=("\${(@)argv[1,(i)(-|--)]}") qh_hits
  if (( \${qh_options[(I)-[OAD]*]} )); then builtin compadd "\$@"; return; fi
  builtin compadd -O qh_hits "\$@"
  (( \$#qh_hits )) && print -rl -- "\${qh_hits[@]}" >> ${(q)out}
  builtin compadd "\$@"
}
END

# Reads what the shell writes until it tells the word: 1 when it does not
# within 30 seconds.
read_until() {
  local seen= chunk
  integer deadline=$(( SECONDS + 30 ))
  while [[ $seen != *$1* ]]; do
    (( SECONDS < deadline )) || return 1
    if zpty -r -t qh chunk; then seen+=$chunk; else sleep 0.02; fi
  done
}

offers() {
  zpty qh zsh -f -i
  zpty -w qh "source ${(q)setup}; print QH''READY"
  read_until QHREADY || return 2
  # The line and a Tab, then a fresh line that tells when the Tab is done.
  zpty -w -n qh "$line"$'\t'
  zpty -w -n qh $'\C-e\C-u'"print QH''DONE"$'\n'
  read_until QHDONE || return 2
  [[ -f $out ]] && cat -- $out
  return 0
}

offers
integer code=$?
zpty -d qh
rm -f -- $out $setup
exit $code
