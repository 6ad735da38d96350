// The messages of the commands that name themselves in them (build, text,
// source).
#ifndef QH_QHELP_COMMAND_MESSAGE_H_
#define QH_QHELP_COMMAND_MESSAGE_H_

#include <string_view>

#include "qhelp/qhelp_commands.h"

namespace qh {

// "qhelp COMMAND: TEXT" on standard error, after the results written so
// far.
void CommandMessage(Streams& io, std::string_view command, std::string_view text);

}  // namespace qh

#endif  // QH_QHELP_COMMAND_MESSAGE_H_
