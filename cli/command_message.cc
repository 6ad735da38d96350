/*
 * Puts the command's name before a text and sends it to the message stream; both reports of a
 * leftover file end in that one function.
 */
#include "cli/command_message.h"

#include <string>

#include "platform/error_codes.h"
#include "qhelp/display.h"

namespace qh {

void CommandMessage(Streams& io, std::string_view command, std::string_view text) {
  io.MessageLines("qhelp " + std::string(command) + ": " + std::string(text));
}

void TellLeftOver(Streams& io, std::string_view command, const std::string& name, int code) {
  CommandMessage(io, command,
                 TerminalSafe(name) + ": cannot remove this unfinished file: " + ErrorText(code));
}

void TellLeftOvers(Streams& io, std::string_view command, OutputFile& out) {
  // io is captured by reference and command as a view, so both must outlast this callback.
  out.TellLeftOver([&io, command](const std::string& temp, int code) {
    TellLeftOver(io, command, temp, code);
  });
}

}  // namespace qh
