// How the files of a command are named in its messages and results.
#ifndef QH_CLI_SHOWN_NAMES_H_
#define QH_CLI_SHOWN_NAMES_H_

#include <string>

namespace qh {

// An input: "(standard input)" for "-", otherwise the name made safe for a
// terminal (TerminalSafe).
std::string ShownName(const std::string& name);

// An output: "(standard output)" for "-", otherwise the name made safe for
// a terminal.
std::string ShownOutput(const std::string& operand);

}  // namespace qh

#endif  // QH_CLI_SHOWN_NAMES_H_
