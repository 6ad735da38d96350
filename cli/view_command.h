// qhelp view: a compiled help file browsed full-screen on a terminal, as
// hypertext; when standard output is no terminal, the chapter is printed
// as qhelp show prints it (as man does in a pipe).
#ifndef QH_CLI_VIEW_COMMAND_H_
#define QH_CLI_VIEW_COMMAND_H_

#include "cli/command_args.h"
#include "cli/qhelp_commands.h"

namespace qh {

// Runs "qhelp view FILE.HLX [CHAPTER]" on its operands. Exit 0 after q (or
// the printed chapter), 1 when CHAPTER names none or the file holds no
// index, 2 when the file cannot be read, 128 + the signal when one ended
// the browser.
int ViewCommand(Streams& io, const CommandArgs& args);

}  // namespace qh

#endif  // QH_CLI_VIEW_COMMAND_H_
