/*
 * Reads a command's words into options, their values and operands, and writes the messages that go
 * with them. StartCommand runs ParseCommandArgs, turns a failure into a UsageError, and leaves its
 * caller with either filled args or an exit code. Has and Value search the options by long name,
 * whichever form was typed.
 */
#include "qhelp/command_line.h"

#include "qhelp/qhelp_driver.h"

namespace qh {

bool CommandArgs::Has(std::string_view name) const {
  for (const Option& o : options)
    if (o.name == name) return true;
  return false;
}

std::string CommandArgs::Value(std::string_view name, const std::string& fallback) const {
  std::string value = fallback;
  // Runs on to the end, so that a later option overrides an earlier one: "-o x -o y" gives "y".
  for (const Option& o : options)
    if (o.name == name) value = o.value;
  return value;
}

bool ParseCommandArgs(const std::vector<std::string>& words, std::span<const OptionDef> known,
                      CommandArgs* parsed, std::string* error) {
  *parsed = CommandArgs{};
  bool options_done = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (options_done || word.size() < 2 || word[0] != '-') {
      parsed->operands.push_back(word);
      continue;
    }
    if (word == "--") {
      options_done = true;
      continue;
    }
    if (word == "-h" || word == "--help") {
      parsed->help = true;
      continue;
    }
    const bool is_long = word[1] == '-';
    const OptionDef* def = nullptr;
    std::string value;
    // Kept apart from the text: "--output=" has an empty value that still counts, so the next word
    // must not be taken for it.
    bool has_value = false;
    if (is_long) {
      std::string_view name = std::string_view(word).substr(2);
      // Only the first "=" splits: "--chapter-at=^#+ =x" keeps "^#+ =x" as its value.
      const size_t equals = name.find('=');
      if (equals != std::string_view::npos) {
        value = std::string(name.substr(equals + 1));
        has_value = true;
        name = name.substr(0, equals);
      }
      for (const OptionDef& s : known)
        if (s.long_name == name) def = &s;
    } else {
      for (const OptionDef& s : known)
        if (s.short_name != 0 && s.short_name == word[1]) def = &s;
      if (def != nullptr && word.size() > 2) {
        if (!def->takes_value) def = nullptr;  // no bundled flags: "-vf" is a typo
        value = word.substr(2);
        has_value = true;
      }
    }
    if (def == nullptr || (has_value && !def->takes_value)) {
      *error = "unknown option '" + word + "'";
      return false;
    }
    if (def->takes_value && !has_value) {
      if (i + 1 == words.size()) {
        *error = "option '" + word + "' needs a value";
        return false;
      }
      // The next word is taken whatever it looks like: "-o -f" gives the value "-f", and "-o --"
      // does not end the options.
      value = words[++i];
    }
    // The name is the table's own view, so the text behind known must outlive parsed.
    parsed->options.push_back({def->long_name, value});
  }
  return true;
}

int UsageError(Streams& io, const std::string& message, const std::string& usage) {
  io.Message(message);
  io.errors.ConsoleWrite(usage);
  io.errors.ConsoleWrite("Try 'qhelp --help' for more information.\n");
  io.errors.ConsoleFlush();
  return kQhelpTrouble;
}

bool StartCommand(Streams& io, std::string_view command, const std::vector<std::string>& words,
                  std::span<const OptionDef> known, size_t operands, std::string_view operand_name,
                  const std::string& usage, CommandArgs* args, int* exit) {
  const std::string prefix = std::string(command) + ": ";
  std::string error;
  if (!ParseCommandArgs(words, known, args, &error)) {
    *exit = UsageError(io, prefix + error, usage);
    return false;
  }
  // Tested before the operand count, so that "--help" alone is no usage error. A bad option still
  // wins over it, as all words are parsed first.
  if (args->help) {
    io.Out(usage);
    *exit = kQhelpOk;
    return false;
  }
  if (args->operands.size() != operands) {
    *exit = UsageError(io, prefix + "expected one " + std::string(operand_name), usage);
    return false;
  }
  return true;
}

void CommandMessage(Streams& io, std::string_view command, std::string_view text) {
  io.os.ConsoleFlush();
  io.errors.ConsoleWrite("qhelp " + std::string(command) + ": " + std::string(text) + "\n");
  io.errors.ConsoleFlush();
}

}  // namespace qh
