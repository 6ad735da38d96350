// The commands that turn help files into text and back: build, text and
// source, once their arguments are sorted (qhelp_driver.cc). Each returns
// qhelp's exit code (see qhelp_driver.h).
#ifndef QH_CLI_EDIT_COMMANDS_H_
#define QH_CLI_EDIT_COMMANDS_H_

#include <string>
#include <vector>

#include "cli/command_args.h"
#include "cli/qhelp_commands.h"

namespace qh {

// A help source compiled into the same bytes as qbuild writes.
int BuildCommand(Streams& io, const CommandArgs& args);
// Every line of a compiled help file as UTF-8 text.
int TextCommand(Streams& io, const CommandArgs& args);
// A UTF-8 text as a help source: the inverse of text.
int SourceCommand(Streams& io, const CommandArgs& args);

}  // namespace qh

#endif  // QH_CLI_EDIT_COMMANDS_H_
