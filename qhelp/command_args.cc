/*
 * Sorts a command's words into options, operands and a help flag; Has then looks options up by
 * name. One pass goes from left to right and stops at the first option not among the known ones.
 * Options are kept as bare names, so the word after one is not taken as its value.
 */
#include "qhelp/command_args.h"

#include <algorithm>

#include "qhelp/display.h"

namespace qh {

bool CommandArgs::Has(std::string_view name) const {
  return std::find(options.begin(), options.end(), name) != options.end();
}

bool ParseCommandArgs(const std::vector<std::string>& args,
                      const std::vector<KnownOption>& known, CommandArgs* parsed,
                      std::string* error) {
  *parsed = CommandArgs{};
  // Returns false so that a failed lookup sets the message and ends the parse in one statement;
  // parsed keeps what was sorted before it.
  auto unknown = [error](std::string_view what) {
    *error = "unknown option '" + TerminalSafe(what) + "'";
    return false;
  };
  bool options_done = false;
  for (const std::string& arg : args) {
    // An empty word or a lone "-" is too short for an option and becomes an operand.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      parsed->operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--help") {
      parsed->help = true;
    } else if (arg.compare(0, 2, "--") == 0) {
      const std::string_view name = std::string_view(arg).substr(2);
      auto option = std::find_if(known.begin(), known.end(),
                               [name](const KnownOption& s) { return s.name == name; });
      if (option == known.end()) return unknown(arg);
      parsed->options.push_back(option->name);
    } else {
      // Letters may share one dash: "-vf" is looked up as v, then f. h is tested before the table,
      // so a known option with that letter would not be found.
      for (size_t i = 1; i < arg.size(); ++i) {
        const char letter = arg[i];
        if (letter == 'h') {
          parsed->help = true;
          continue;
        }
        auto option = std::find_if(known.begin(), known.end(),
                                 [letter](const KnownOption& s) { return s.letter == letter; });
        if (option == known.end()) return unknown(std::string("-") + letter);
        parsed->options.push_back(option->name);
      }
    }
  }
  return true;
}

}  // namespace qh
