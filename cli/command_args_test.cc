/*
 * Checks the parser against tables of command lines, each with the exact options, values, operands
 * and help flag or the exact error text it must give. Two tables of known options are used,
 * because one gives -h a meaning of its own and has an option whose value may be left out.
 * Accepted lines go through a shared helper; refused ones are compared by message.
 */
#include "cli/command_args.h"

#include <gtest/gtest.h>

namespace qh {
namespace {

// The entries cover the kinds the parser tells apart: with and without a letter, with and without
// a value. A fourth string makes the option take a value.
const std::vector<KnownOption> kKnown = {
    {'o', "output", "", "FILE"}, {'f', "force", ""}, {'i', "ignore-case", ""},
    {0, "chapter-at", "", "REGEX"}, {0, "utf8", ""}};

// grep's: -h is an option of its own, and --color takes a value or none.
const std::vector<KnownOption> kGrepLike = {
    {'h', "no-filename", ""}, {'A', "after-context", "", "NUM"},
    {0, "color", "", "WHEN", true}};

// A command line, and what the parser must make of it.
struct Case {
  std::vector<std::string> args;
  // Pairs in a vector rather than a map, so that order and repeats count: "--output x --output=y"
  // must give two entries.
  std::vector<std::pair<std::string, std::string>> options;  // (name, value) in order
  std::vector<std::string> operands;
  bool help;
};

// Taking the array by reference lets N be deduced, so a new case needs no count to be updated.
template <size_t N>
void ExpectParsed(const Case (&cases)[N], const std::vector<KnownOption>& known) {
  for (const Case& c : cases) {
    CommandArgs args;
    std::string error;
    // A failed ASSERT returns from this helper only: the remaining cases are skipped, but the
    // calling test goes on after the call.
    ASSERT_TRUE(ParseCommandArgs(c.args, known, &args, &error)) << error;
    std::vector<std::pair<std::string, std::string>> options;
    // Joins the parser's two parallel lists into pairs, so one comparison checks names, values and
    // order.
    for (size_t i = 0; i < args.options.size(); ++i)
      options.emplace_back(std::string(args.options[i]), args.values[i]);
    // The first argument labels a failure, so every case needs at least one.
    EXPECT_EQ(options, c.options) << c.args[0];
    EXPECT_EQ(args.operands, c.operands) << c.args[0];
    EXPECT_EQ(args.help, c.help) << c.args[0];
  }
}

TEST(CommandArgsTest, AnOptionMayTakeHAndOptionalValues) {
  const Case cases[] = {
      {{"-h", "x"}, {{"no-filename", ""}}, {"x"}, false},
      {{"-hA2"}, {{"no-filename", ""}, {"after-context", "2"}}, {}, false},
      {{"--help"}, {}, {}, true},
      {{"--color", "x"}, {{"color", ""}}, {"x"}, false},  // x stays an operand
      {{"--color=never"}, {{"color", "never"}}, {}, false},
      {{"--color="}, {{"color", ""}}, {}, false},
  };
  ExpectParsed(cases, kGrepLike);
}

TEST(CommandArgsTest, OptionsValuesAndOperandsInEveryForm) {
  const Case cases[] = {
      {{"a.txt"}, {}, {"a.txt"}, false},
      {{"-o", "x", "a"}, {{"output", "x"}}, {"a"}, false},
      {{"-ox", "a"}, {{"output", "x"}}, {"a"}, false},
      {{"-o-", "-"}, {{"output", "-"}}, {"-"}, false},
      {{"-fio", "x"}, {{"force", ""}, {"ignore-case", ""}, {"output", "x"}}, {}, false},
      {{"--output", "x", "--output=y", "a"}, {{"output", "x"}, {"output", "y"}}, {"a"}, false},
      {{"a", "-f", "--utf8", "--chapter-at", "^# "},
       {{"force", ""}, {"utf8", ""}, {"chapter-at", "^# "}}, {"a"}, false},
      {{"--chapter-at=^#+ =x"}, {{"chapter-at", "^#+ =x"}}, {}, false},
      {{"--chapter-at="}, {{"chapter-at", ""}}, {}, false},
      {{"--", "-f", "--x"}, {}, {"-f", "--x"}, false},
      {{"-h"}, {}, {}, true},
      {{"a", "--help"}, {}, {"a"}, true},
  };
  ExpectParsed(cases, kKnown);
  CommandArgs args;
  std::string error;
  // Both values are kept by the parser; Value then picks the last, while an option not given
  // yields the fallback.
  ASSERT_TRUE(ParseCommandArgs({"-o", "x", "-o", "y"}, kKnown, &args, &error));
  EXPECT_EQ(args.Value("output", "z"), "y");
  EXPECT_EQ(args.Value("chapter-at", "z"), "z");
  EXPECT_TRUE(args.Has("output"));
  EXPECT_FALSE(args.Has("force"));
}

TEST(CommandArgsTest, WordsThatFitNoOptionAreRefused) {
  // In a bundle the message names the failing letter alone, "-x" for "-fx", whereas a long option
  // is quoted whole with its "=yes". The last case expects the escape character spelt out as
  // visible text.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"--frob"}, "unknown option '--frob'"},
      {{"-fx"}, "unknown option '-x'"},
      {{"--force=yes"}, "unknown option '--force=yes'"},
      {{"a", "-o"}, "option '-o' needs a value"},
      {{"-fo"}, "option '-o' needs a value"},
      {{"--chapter-at"}, "option '--chapter-at' needs a value"},
      {{"--\x1b[2J"}, "unknown option '--\\x1B[2J'"},
  };
  for (const auto& [args, message] : cases) {
    CommandArgs parsed;
    std::string error;
    EXPECT_FALSE(ParseCommandArgs(args, kKnown, &parsed, &error)) << args[0];
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace qh
