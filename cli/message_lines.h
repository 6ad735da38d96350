// The one way qhelp's messages reach standard error: whoever built a
// message, it is made safe for a terminal here.
#ifndef QH_CLI_MESSAGE_LINES_H_
#define QH_CLI_MESSAGE_LINES_H_

#include <string_view>

#include "platform/platform.h"

namespace qh {

// Writes text, one or more lines each ended by "\n" (a last line without
// one is ended), to the console of errors, every line made safe for a
// terminal by TerminalSafe: nothing a file, a name or a typed pattern
// holds can act on the terminal, whichever message it came in.
void WriteMessageLines(Platform& errors, std::string_view text);

}  // namespace qh

#endif  // QH_CLI_MESSAGE_LINES_H_
