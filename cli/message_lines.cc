/*
 * Splits the text at its newlines, since TerminalSafe is given each line without its "\n", and
 * sends the lines in a single console write.
 */
#include "cli/message_lines.h"

#include <string>

#include "qhelp/display.h"

namespace qh {

void WriteMessageLines(Platform& errors, std::string_view text) {
  std::string safe;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    safe += TerminalSafe(line);
    safe += '\n';
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  errors.ConsoleWrite(safe);
}

}  // namespace qh
