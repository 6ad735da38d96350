/*
 * Sorts a command's words in one pass from left to right, then answers lookups by option name from
 * the lists this built. The table of known options decides whether a word or the one after it is
 * read as a value. Each option found adds one entry to options and one to values, so an index fits
 * both. The stored names are views of the table's text, which must outlive the parsed result.
 * Parsing stops at the first error and leaves in *parsed what came before it.
 */
#include "cli/command_args.h"

#include <algorithm>

#include "qhelp/display.h"

namespace qh {

bool CommandArgs::Has(std::string_view name) const {
  return std::find(options.begin(), options.end(), name) != options.end();
}

std::string CommandArgs::Value(std::string_view name, const std::string& fallback) const {
  std::string value = fallback;
  // The search runs to the end so that a later option wins: "-o x -o y" gives "y".
  for (size_t i = 0; i < options.size(); ++i)
    if (options[i] == name) value = values[i];
  return value;
}

bool ParseCommandArgs(const std::vector<std::string>& args,
                      const std::vector<KnownOption>& known, CommandArgs* parsed,
                      std::string* error) {
  *parsed = CommandArgs{};
  auto unknown = [error](std::string_view what) {
    *error = "unknown option '" + TerminalSafe(what) + "'";
    return false;
  };
  bool options_done = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // The value of an option that takes one: given, or the next argument.
    auto take = [&](const KnownOption& option, std::string_view given, bool has,
                    std::string_view spelt) {
      // has is kept apart from an empty given: "--chapter-at=" supplies an empty value and must
      // not swallow the next argument.
      if (!has) {
        if (k + 1 == args.size()) {
          *error = "option '" + TerminalSafe(spelt) + "' needs a value";
          return false;
        }
        // Advancing k keeps the loop from reading the value again. Whatever it looks like, it is
        // taken: in "-o -f" the value is "-f".
        given = args[++k];
      }
      parsed->options.push_back(option.name);
      parsed->values.emplace_back(given);
      return true;
    };
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      parsed->operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--help") {
      parsed->help = true;
    } else if (arg.compare(0, 2, "--") == 0) {
      std::string_view name = std::string_view(arg).substr(2);
      const size_t equals = name.find('=');
      const std::string_view given =
          equals == std::string_view::npos ? std::string_view() : name.substr(equals + 1);
      // Without '=' equals is npos, and substr then keeps the whole name.
      name = name.substr(0, equals);
      auto option = std::find_if(known.begin(), known.end(),
                                 [name](const KnownOption& s) { return s.name == name; });
      if (option == known.end()) return unknown(arg);
      // This test must precede the one on value, since an optional option names a value too and
      // would otherwise take the next word.
      if (option->optional) {
        parsed->options.push_back(option->name);
        parsed->values.emplace_back(given);
        continue;
      }
      if (!option->value.empty()) {
        if (!take(*option, given, equals != std::string_view::npos, arg)) return false;
        continue;
      }
      if (equals != std::string_view::npos) return unknown(arg);
      parsed->options.push_back(option->name);
      parsed->values.emplace_back();
    } else {
      for (size_t i = 1; i < arg.size(); ++i) {
        const char letter = arg[i];
        auto option = std::find_if(known.begin(), known.end(),
                                   [letter](const KnownOption& s) { return s.letter == letter; });
        // The table is searched first, so a command's own -h wins over help.
        if (option == known.end() && letter == 'h') {
          parsed->help = true;
          continue;
        }
        if (option == known.end()) return unknown(std::string("-") + letter);
        if (!option->value.empty()) {
          // The rest of the word is the value, or else the next argument.
          const std::string_view rest = std::string_view(arg).substr(i + 1);
          if (!take(*option, rest, !rest.empty(), std::string("-") + letter)) return false;
          // The value used up the rest of the word; going on would read its characters as options.
          break;
        }
        parsed->options.push_back(option->name);
        parsed->values.emplace_back();
      }
    }
  }
  return true;
}

}  // namespace qh
