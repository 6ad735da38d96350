#include "qhelp/command_args.h"

#include <algorithm>

#include "qhelp/display.h"

namespace qh {

bool CommandArgs::Has(std::string_view name) const {
  return std::find(options.begin(), options.end(), name) != options.end();
}

bool ParseCommandArgs(const std::vector<std::string>& args,
                      const std::vector<OptionSpec>& specs, CommandArgs* parsed,
                      std::string* error) {
  *parsed = CommandArgs{};
  auto unknown = [error](std::string_view what) {
    *error = "unknown option '" + TerminalSafe(what) + "'";
    return false;
  };
  bool options_done = false;
  for (const std::string& arg : args) {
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
      auto spec = std::find_if(specs.begin(), specs.end(),
                               [name](const OptionSpec& s) { return s.name == name; });
      if (spec == specs.end()) return unknown(arg);
      parsed->options.push_back(spec->name);
    } else {
      for (size_t i = 1; i < arg.size(); ++i) {
        const char letter = arg[i];
        if (letter == 'h') {
          parsed->help = true;
          continue;
        }
        auto spec = std::find_if(specs.begin(), specs.end(),
                                 [letter](const OptionSpec& s) { return s.letter == letter; });
        if (spec == specs.end()) return unknown(std::string("-") + letter);
        parsed->options.push_back(spec->name);
      }
    }
  }
  return true;
}

}  // namespace qh
