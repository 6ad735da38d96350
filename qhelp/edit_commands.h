// The commands that turn help files into text and back: build, text and
// source, once their arguments are sorted (qhelp_driver.cc). Each returns
// qhelp's exit code (see qhelp_driver.h).
#ifndef QH_QHELP_EDIT_COMMANDS_H_
#define QH_QHELP_EDIT_COMMANDS_H_

#include <string>
#include <vector>

#include "qhelp/command_args.h"
#include "qhelp/qhelp_commands.h"

namespace qh {

// A help source compiled into the same bytes as qbuild writes.
int BuildCommand(Streams& io, const CommandArgs& args);
// Every line of a compiled help file as UTF-8 text.
int TextCommand(Streams& io, const CommandArgs& args);
// A UTF-8 text as a help source: the inverse of text.
int SourceCommand(Streams& io, const CommandArgs& args);

// The name with its extension (from the last full stop of the name part
// on; none when that stop starts the name) replaced by extension.
std::string ReplaceExtension(const std::string& name, const std::string& extension);

// The compiled file that build writes for a source: its whole name with
// the extension replaced by ".HLX".
std::string DefaultCompiledName(const std::string& source);

}  // namespace qh

#endif  // QH_QHELP_EDIT_COMMANDS_H_
