// qhelp grep: the lines of compiled help files that match a pattern.
#ifndef QH_CLI_GREP_COMMAND_H_
#define QH_CLI_GREP_COMMAND_H_

#include "cli/command_args.h"
#include "cli/qhelp_commands.h"

namespace qh {

// args.operands: PATTERN FILE...; options "ignore-case", "fixed-strings",
// "extended-regexp" (the default syntax: PCRE2's), "line-number". Prints
// each matching line as FILE:CHAPTER: text, or FILE:CHAPTER:LINE: text with
// "line-number" (LINE from 1 within the chapter), the text in UTF-8 as
// DisplayText gives it. CHAPTER is the chapter's name where qhelp show
// FILE NAME finds that very chapter, else #N (a name that is empty, not
// the first of its kind, read as a number such as "#2", or not typed back
// as its bytes; #0: the lines before the first chapter). A line that the
// pattern could not be matched against (a limit of PCRE2) is told on
// standard error as FILE:CHAPTER:LINE: and the search goes on. Exit 0 when
// a line matched, 1 when none did, 2 after a bad pattern, a line that
// could not be matched, or a file that could not be searched, as grep
// does.
int GrepCommand(Streams& io, const CommandArgs& args);

}  // namespace qh

#endif  // QH_CLI_GREP_COMMAND_H_
