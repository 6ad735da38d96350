/*
 * Turns file operands into display text only; opening a file still takes the raw operand.
 */
#include "cli/shown_names.h"

#include "platform/standard_input.h"
#include "qhelp/display.h"

namespace qh {

std::string ShownName(const std::string& name) {
  return name == kStandardInputName ? "(standard input)" : TerminalSafe(name);
}

std::string ShownOutput(const std::string& operand) {
  // The input constant marks standard output here too.
  return operand == kStandardInputName ? "(standard output)" : TerminalSafe(operand);
}

}  // namespace qh
