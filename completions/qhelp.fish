# fish completion for qhelp: the commands, each command's options, compiled
# help files (.HLX) where a command reads one, other files where it reads a
# source, and for show and view the chapter names of the file on the line
# (qhelp list --names).

# What the word being completed is: "hlx" (a compiled help file), "chapter"
# (a chapter of the file on the line, printed after it) or "file" (any
# file); nothing for an option's value or a pattern.
function __qhelp_operand
    set -l tokens (commandline -opc)
    set -l command $tokens[2]
    set -l operands
    set -l ended 0
    set -l value 0
    for i in (seq 3 (count $tokens))
        set -l word $tokens[$i]
        if test $value = 1
            set value 0
        else if test $ended = 0; and string match -qr -- '^-.' $word
            test $word = --; and set ended 1
            string match -qr -- '^(--output|--chapter-at|--replace|-[^-o]*o)$' $word; and set value 1
            test $command = grep; and string match -qr -- '^(--max-count|--after-context|--before-context|--context|-[^-]*[mABC])$' $word; and set value 1
        else
            set -a operands $word
        end
    end
    test $value = 1; and return
    switch $command
        case list verify
            echo hlx
        case grep
            test (count $operands) -ge 1; and echo hlx
        case show view
            switch (count $operands)
                case 0
                    echo hlx
                case 1
                    echo chapter
                    string replace -r '^~/' "$HOME/" -- $operands[1]
            end
        case text html
            test (count $operands) = 0; and echo hlx
        case check build source
            test (count $operands) = 0; and echo file
    end
end

function __qhelp_wants -a kind
    set -l operand (__qhelp_operand)
    test "$operand[1]" = $kind
end

# Compiled help files, and folders to find them in.
function __qhelp_files
    set -l token (commandline -ct)
    complete -C "__fish_command_without_completions $token" | string match -ri -- '^[^\t]*(?:\.hlx|/)(?:\t.*)?$'
end

function __qhelp_chapters
    set -l operand (__qhelp_operand)
    set -l program (commandline -opc)[1]
    test -n "$operand[2]"; and $program list --names -- $operand[2] 2>/dev/null
end

function __qhelp_command -d 'the command on the line is one of the arguments'
    set -l tokens (commandline -opc)
    test (count $tokens) -ge 2; and contains -- $tokens[2] $argv
end

set -l commands list show grep verify check build text source html view
complete -c qhelp -f
complete -c qhelp -n "test (count (commandline -opc)) = 1" -s h -l help -d 'show the help and exit'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -l version -d 'show the version and exit'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -a list -d 'show the header and the chapters of compiled help files'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -a show -d 'show the lines of one chapter'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -a grep -d 'print the lines that match a pattern'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -a verify -d 'check compiled help files'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -a check -d 'report what qbuild would split, lose or misplace in a source'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -a build -d 'compile a help source'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -a text -d 'write a compiled help file as UTF-8 text'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -a source -d 'turn a UTF-8 text into a help source'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -a html -d 'publish a compiled help file as a web site'
complete -c qhelp -n "test (count (commandline -opc)) = 1" -a view -d 'browse a compiled help file full-screen'

complete -c qhelp -n "__qhelp_command $commands" -s h -l help -d "show the command's help and exit"
complete -c qhelp -n '__qhelp_command list' -l names -d 'only the chapter names, as show takes them'
complete -c qhelp -n '__qhelp_command show' -l raw -d 'the lines as their exact bytes, each ended by CR LF'
complete -c qhelp -n '__qhelp_command show' -l force -d 'with --raw: to a terminal as well'
complete -c qhelp -n '__qhelp_command show' -l no-pager -d 'never send the lines through $PAGER'
complete -c qhelp -n '__qhelp_command show' -l front -d 'the lines before the first chapter'
complete -c qhelp -n '__qhelp_command grep' -s i -l ignore-case -d 'ignore the case of letters'
complete -c qhelp -n '__qhelp_command grep' -s F -l fixed-strings -d 'PATTERN is a plain string'
complete -c qhelp -n '__qhelp_command grep' -s E -l extended-regexp -d 'PATTERN is a regular expression'
complete -c qhelp -n '__qhelp_command grep' -s w -l word-regexp -d 'match whole words only'
complete -c qhelp -n '__qhelp_command grep' -s x -l line-regexp -d 'match whole lines only'
complete -c qhelp -n '__qhelp_command grep' -s v -l invert-match -d 'select the lines that do not match'
complete -c qhelp -n '__qhelp_command grep' -s n -l line-number -d "give each line's number within its chapter"
complete -c qhelp -n '__qhelp_command grep' -s c -l count -d 'print FILE:COUNT, the lines selected, for each file'
complete -c qhelp -n '__qhelp_command grep' -s l -l files-with-matches -d 'print only the names of files with a line selected'
complete -c qhelp -n '__qhelp_command grep' -s L -l files-without-match -d 'print only the names of files without one'
complete -c qhelp -n '__qhelp_command grep' -s q -l quiet -d 'print nothing; exit 0 at the first line selected'
complete -c qhelp -n '__qhelp_command grep' -s m -l max-count -x -d 'stop after NUM lines selected in each file'
complete -c qhelp -n '__qhelp_command grep' -s h -l no-filename -d 'leave FILE: out'
complete -c qhelp -n '__qhelp_command grep' -s H -l with-filename -d 'give FILE: (the default)'
complete -c qhelp -n '__qhelp_command grep' -s A -l after-context -x -d 'give NUM lines after each selected line'
complete -c qhelp -n '__qhelp_command grep' -s B -l before-context -x -d 'give NUM lines before each selected line'
complete -c qhelp -n '__qhelp_command grep' -s C -l context -x -d 'give NUM lines before and after'
complete -c qhelp -n '__qhelp_command grep' -l color -d 'mark the matches (--color=always, never or auto)'
complete -c qhelp -n '__qhelp_command build text source' -s o -l output -r -F -d 'write to this file'
complete -c qhelp -n '__qhelp_command html' -s o -l output -x -a '(__fish_complete_directories)' -d 'the folder of the pages'
complete -c qhelp -n '__qhelp_command build text source html' -s f -l force -d 'replace an existing output'
complete -c qhelp -n '__qhelp_command build' -l bytes -d 'compile the bytes of SOURCE as qbuild does'
complete -c qhelp -n '__qhelp_command build' -l utf8 -d 'read SOURCE as UTF-8 text'
complete -c qhelp -n '__qhelp_command build source' -l translit -d 'write what code page 437 lacks in its characters'
complete -c qhelp -n '__qhelp_command build source' -l replace -x -d 'write this character for every one nothing else converts'
complete -c qhelp -n '__qhelp_command build source' -l chapter-at -x -d 'make each line the pattern matches a chapter line'
complete -c qhelp -n '__qhelp_command build' -s v -l verbose -d 'show the statistics'
complete -c qhelp -n '__qhelp_command html' -l single -d 'one page with an anchor per chapter'
complete -c qhelp -n '__qhelp_command html' -l markdown -d 'Markdown pages instead of HTML'

complete -c qhelp -n '__qhelp_wants hlx' -a '(__qhelp_files)'
complete -c qhelp -n '__qhelp_wants chapter' -a '(__qhelp_chapters)' -d chapter
complete -c qhelp -n '__qhelp_wants file' -F
