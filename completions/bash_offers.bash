# Test support: prints, one a line, the words bash's completion of qhelp
# offers for a command line: bash-completion and the completion are
# sourced, the line split into words as readline splits it, and the
# function that `complete -p qhelp` names is called as readline calls it.
# Exit status 2 when the completion is not set up for qhelp.
# Usage: bash bash_offers.bash BASH_COMPLETION COMPLETION LINE
source "$1" && source "$2" || exit 2
line=$3 word= quote= words=()
# At blanks outside quotes, each word as typed.
for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $quote ]]; then
        [[ $c == "$quote" ]] && quote=
        [[ $c == '\' && $quote == '"' ]] && c+=${line:i+1:1} && ((i++))
    elif [[ $c == '\' ]]; then
        c+=${line:i+1:1} && ((i++))
    elif [[ $c == [\'\"] ]]; then
        quote=$c
    elif [[ $c == ' ' ]]; then
        words+=("$word") word=
        continue
    fi
    word+=$c
done
COMP_WORDS=("${words[@]}" "$word") COMP_CWORD=${#words[@]}
COMP_LINE=$line COMP_POINT=${#line}
registered=$(complete -p qhelp) && [[ $registered == 'complete -F '*' qhelp' ]] || exit 2
registered=${registered#complete -F }
${registered% qhelp} qhelp "$word" "${words[-1]}"
printf '%s\n' "${COMPREPLY[@]}"
