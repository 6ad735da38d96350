#include "cli/command_message.h"

#include <string>

namespace qh {

void CommandMessage(Streams& io, std::string_view command, std::string_view text) {
  io.MessageLines("qhelp " + std::string(command) + ": " + std::string(text));
}

}  // namespace qh
