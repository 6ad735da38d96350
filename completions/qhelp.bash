# bash completion for qhelp                                -*- shell-script -*-
# The commands, each command's options, compiled help files (.HLX) where a
# command reads one, other files where it reads a source, and for show and
# view the chapter names of the file on the line (qhelp list --names).
# Needs bash-completion.

# The options of a command, as its --help lists them.
_qhelp_options()
{
    case $1 in
        list) printf '%s\n' --names ;;
        show) printf '%s\n' --raw --force --no-pager --front ;;
        grep) printf '%s\n' -i --ignore-case -F --fixed-strings -E --extended-regexp \
            -w --word-regexp -x --line-regexp -v --invert-match -n --line-number \
            -c --count -l --files-with-matches -L --files-without-match -q --quiet \
            -m --max-count -h --no-filename -H --with-filename -A --after-context \
            -B --before-context -C --context --color ;;
        build) printf '%s\n' -o --output -f --force --bytes --utf8 --translit --replace \
            --chapter-at -v --verbose ;;
        text) printf '%s\n' -o --output -f --force ;;
        source) printf '%s\n' --translit --replace --chapter-at -o --output -f --force ;;
        html) printf '%s\n' -o --output -f --force --single --markdown ;;
    esac
    printf '%s\n' -h --help
}

# The word as the command receives it, in REPLY: quotes and backslashes
# taken away, nothing expanded (what is typed is never run).
_qhelp_dequote()
{
    local word=$1 c quote= i
    REPLY=
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote= || REPLY+=$c
        elif [[ $c == '\' ]]; then
            ((i++))
            [[ $quote == '"' && ${word:i:1} != [\$\`\"\\] ]] && REPLY+='\'
            REPLY+=${word:i:1}
        elif [[ $quote == '"' ]]; then
            [[ $c == '"' ]] && quote= || REPLY+=$c
        elif [[ $c == [\'\"] ]]; then
            quote=$c
        else
            REPLY+=$c
        fi
    done
    [[ $REPLY == '~/'* ]] && REPLY=$HOME/${REPLY#'~/'}
}

# The chapters of the compiled help file $2 whose names begin with the
# current word, for the qhelp program $1.
_qhelp_chapters()
{
    local name names
    _qhelp_dequote "$2"
    [[ $REPLY ]] || return
    mapfile -t names < <("$1" list --names -- "$REPLY" 2>/dev/null)
    _qhelp_dequote "$cur"
    for name in "${names[@]}"; do
        [[ $name == "$REPLY"* ]] && COMPREPLY+=("$name")
    done
    # Readline then quotes the names as it quotes file names.
    compopt -o filenames 2>/dev/null
    __ltrim_colon_completions "$cur"
}

_qhelp()
{
    local cur prev words cword split
    _init_completion -s -n : || return

    if ((cword == 1)); then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '-h --help --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W 'list show grep verify check build text source html
                view' -- "$cur"))
        fi
        return
    fi
    local command=${words[1]}

    case $prev in
        -o | --output)
            [[ $command == html ]] && _filedir -d || _filedir
            return
            ;;
        --chapter-at | --replace) return ;;
        -m | --max-count | -A | --after-context | -B | --before-context | -C | --context)
            [[ $command == grep ]] && return
            ;;
    esac
    $split && return

    # The operands before the current word; an option's value is none.
    local i word operands=() ended=
    for ((i = 2; i < cword; i++)); do
        word=${words[i]}
        if [[ ! $ended && $word == -?* ]]; then
            [[ $word == -- ]] && ended=1
            [[ $word == --@(output|chapter-at|replace) || $word == -*([!-o])o ]] && ((i++))
            [[ $command == grep && ( $word == --@(max-count|after-context|before-context|context) ||
               $word == -*([!-])[mABC] ) ]] && ((i++))
        else
            operands+=("$word")
        fi
    done

    if [[ ! $ended && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_qhelp_options "$command")" -- "$cur"))
        return
    fi
    case $command,${#operands[@]} in
        list,* | verify,* | show,0 | view,0 | text,0 | html,0 | grep,[1-9]*)
            _filedir hlx
            ;;
        show,1 | view,1)
            _qhelp_chapters "$1" "${operands[0]}"
            ;;
        check,0 | build,0 | source,0)
            _filedir
            ;;
    esac
} &&
    complete -F _qhelp qhelp

# ex: filetype=sh
