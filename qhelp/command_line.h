// The command-line conventions of qhelp's commands: options (short and
// long, with or without a value), operands, usage errors and messages.
#ifndef QH_QHELP_COMMAND_LINE_H_
#define QH_QHELP_COMMAND_LINE_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qhelp/qhelp_commands.h"

namespace qh {

struct OptionDef {
  char short_name;             // 0 for none
  std::string_view long_name;  // without the dashes; the option's name in CommandArgs
  bool takes_value;
};

struct CommandArgs {
  struct Option {
    std::string_view name;  // OptionDef::long_name
    std::string value;
  };
  std::vector<Option> options;  // in the order given
  std::vector<std::string> operands;
  bool help = false;  // -h or --help

  bool Has(std::string_view name) const;
  // The value of the last such option, or fallback.
  std::string Value(std::string_view name, const std::string& fallback) const;
};

// Parses the words after a command's name: "-v", "-o FILE", "-oFILE",
// "--force", "--chapter-at REGEX", "--chapter-at=REGEX"; "--" ends the
// options and "-" alone is an operand. false with *error set (such as
// "unknown option '-x'") when a word fits no option.
bool ParseCommandArgs(const std::vector<std::string>& words, std::span<const OptionDef> known,
                      CommandArgs* parsed, std::string* error);

// A usage error: "qhelp: MESSAGE", the usage and a pointer to --help on
// standard error. Returns exit code 2.
int UsageError(Streams& io, const std::string& message, const std::string& usage);

// The start of a command that reads its own options: parses the words and
// wants `operands` operands. true to go on; false when the command ends
// here, with *exit set: 0 after --help (the usage on standard output), 2
// after a usage error ("qhelp: COMMAND: ...").
bool StartCommand(Streams& io, std::string_view command, const std::vector<std::string>& words,
                  std::span<const OptionDef> known, size_t operands, std::string_view operand_name,
                  const std::string& usage, CommandArgs* args, int* exit);

// "qhelp COMMAND: TEXT" on standard error, after the results written so
// far.
void CommandMessage(Streams& io, std::string_view command, std::string_view text);

}  // namespace qh

#endif  // QH_QHELP_COMMAND_LINE_H_
