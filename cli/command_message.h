// The messages of the commands that name themselves in them (build, text,
// source).
#ifndef QH_CLI_COMMAND_MESSAGE_H_
#define QH_CLI_COMMAND_MESSAGE_H_

#include <string_view>

#include "cli/qhelp_commands.h"
#include "platform/output_file.h"

namespace qh {

// "qhelp COMMAND: TEXT" on standard error, after the results written so
// far.
void CommandMessage(Streams& io, std::string_view command, std::string_view text);

// Has out tell, as such a message, of a temporary file of its own that it
// could not remove: the one thing a failed run leaves.
void TellLeftOvers(Streams& io, std::string_view command, OutputFile& out);

// The same message for a file of the command's own that it could not
// remove (name as the system has it).
void TellLeftOver(Streams& io, std::string_view command, const std::string& name, int code);

}  // namespace qh

#endif  // QH_CLI_COMMAND_MESSAGE_H_
