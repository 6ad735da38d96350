// The options and operands of one qhelp command, as today's tools take
// them: short options may be bundled ("-in"), long ones are spelt out
// ("--ignore-case"), an option's value follows it ("-o FILE", "-oFILE",
// "--output FILE", "--output=FILE") or, where it may be left out, is
// joined to it ("--color", "--color=WHEN"), "--" ends the options and "-"
// alone is an operand (standard input or output). -h asks for help unless
// the command has an option of that letter (grep's -h).
#ifndef QH_CLI_COMMAND_ARGS_H_
#define QH_CLI_COMMAND_ARGS_H_

#include <string>
#include <string_view>
#include <vector>

namespace qh {

// An option a command takes: a letter (0 for none) and a long name.
struct KnownOption {
  char letter;
  std::string_view name;   // without the leading "--"
  std::string_view about;  // one line for the command's help
  // The name of the value it takes ("FILE"); empty for an option that
  // takes none.
  std::string_view value = {};
  // The value may be left out; given, it is joined with "=" ("" when not).
  bool optional = false;
};

struct CommandArgs {
  std::vector<std::string_view> options;  // long names of those given
  std::vector<std::string> values;        // the value of each ("" for none)
  std::vector<std::string> operands;
  bool help = false;  // -h or --help was given

  bool Has(std::string_view name) const;
  // The value of the last such option, or fallback when none was given.
  std::string Value(std::string_view name, const std::string& fallback) const;
};

// Sorts args into options of `known` and operands. false with *error set
// ("unknown option '-x'", "option '-o' needs a value") for an option the
// command does not take, or one whose value is missing.
bool ParseCommandArgs(const std::vector<std::string>& args,
                      const std::vector<KnownOption>& known, CommandArgs* parsed,
                      std::string* error);

}  // namespace qh

#endif  // QH_CLI_COMMAND_ARGS_H_
