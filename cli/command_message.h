// The messages of the commands that name themselves in them (build, text,
// source).
#ifndef QH_CLI_COMMAND_MESSAGE_H_
#define QH_CLI_COMMAND_MESSAGE_H_

#include <string_view>

#include "cli/qhelp_commands.h"

namespace qh {

// "qhelp COMMAND: TEXT" on standard error, after the results written so
// far.
void CommandMessage(Streams& io, std::string_view command, std::string_view text);

}  // namespace qh

#endif  // QH_CLI_COMMAND_MESSAGE_H_
