/*
 * Writes a command's message to standard error, sending out pending results first to keep the
 * order.
 */
#include "qhelp/command_message.h"

#include <string>

namespace qh {

void CommandMessage(Streams& io, std::string_view command, std::string_view text) {
  io.os.ConsoleFlush();
  io.errors.ConsoleWrite("qhelp " + std::string(command) + ": " + std::string(text) + "\n");
  io.errors.ConsoleFlush();
}

}  // namespace qh
