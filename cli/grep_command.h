// qhelp grep: the lines of compiled help files that match a pattern, with
// the options of GNU grep that people type every day.
#ifndef QH_CLI_GREP_COMMAND_H_
#define QH_CLI_GREP_COMMAND_H_

#include <vector>

#include "cli/command_args.h"
#include "cli/qhelp_commands.h"

namespace qh {

// The options that GrepCommand takes, for the option table.
std::vector<KnownOption> GrepOptions();

// args.operands: PATTERN FILE...; the options of GrepOptions(). Matches
// each line as show shows it (a chapter line without its form feed), in
// UTF-8 as DisplayText gives it, and prints each selected line as
// FILE:CHAPTER: text, or FILE:CHAPTER:LINE: text with "line-number" (LINE
// from 1 within the chapter), context lines with '-' for ':' and "--"
// between groups that do not join. CHAPTER is the chapter's name where
// qhelp show FILE NAME finds that very chapter, else #N (a name that is
// empty, not the first of its kind, read as a number such as "#2", or not
// typed back as its bytes; #0: the lines before the first chapter). -c
// gives FILE:COUNT, -l and -L the names of the files, -q nothing; -h leaves
// out FILE. A line that the pattern could not be matched against (a limit
// of PCRE2) is told on standard error as FILE:CHAPTER:LINE: and the search
// goes on. Exit 0 when a line was selected, 1 when none was, 2 after a bad
// pattern or value, a line that could not be matched, or a file that could
// not be searched (0 all the same with -q once a line was selected), as
// GNU grep does.
int GrepCommand(Streams& io, const CommandArgs& args);

}  // namespace qh

#endif  // QH_CLI_GREP_COMMAND_H_
