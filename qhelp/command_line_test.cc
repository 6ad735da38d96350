/*
 * Runs ParseCommandArgs on lists of words against a small option table, and asks Has and Value
 * about what it filled in. One test compares options, operands and the help flag for words that
 * are accepted, the other the exact message for words that are refused.
 */
#include "qhelp/command_line.h"

#include <gtest/gtest.h>

namespace qh {
namespace {

// With and without a letter, with and without a value, so that the cases reach both the short and
// the long lookup either way.
constexpr OptionDef kKnown[] = {
    {'o', "output", true}, {'f', "force", false}, {0, "chapter-at", true}, {0, "utf8", false}};

TEST(CommandLineTest, OptionsAndOperandsInEveryForm) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> operands;
    bool help;
  };
  // "-o-" yields "-" as a value, while "-" alone is an operand; after "--" even "-f" is one.
  const Case cases[] = {
      {{"a.txt"}, {}, {"a.txt"}, false},
      {{"-o", "x", "a"}, {{"output", "x"}}, {"a"}, false},
      {{"-ox", "a"}, {{"output", "x"}}, {"a"}, false},
      {{"-o-", "-"}, {{"output", "-"}}, {"-"}, false},
      {{"--output", "x", "--output=y", "a"}, {{"output", "x"}, {"output", "y"}}, {"a"}, false},
      {{"a", "-f", "--utf8", "--chapter-at", "^# "},
       {{"force", ""}, {"utf8", ""}, {"chapter-at", "^# "}}, {"a"}, false},
      {{"--chapter-at=^#+ =x"}, {{"chapter-at", "^#+ =x"}}, {}, false},
      {{"--", "-f", "--x"}, {}, {"-f", "--x"}, false},
      {{"-h"}, {}, {}, true},
      {{"a", "--help"}, {}, {"a"}, true},
  };
  for (const Case& c : cases) {
    CommandArgs args;
    std::string error;
    // ASSERT rather than EXPECT: after a failed parse the comparisons below would mean nothing.
    ASSERT_TRUE(ParseCommandArgs(c.words, kKnown, &args, &error)) << error;
    std::vector<std::pair<std::string, std::string>> options;
    for (const auto& o : args.options) options.emplace_back(std::string(o.name), o.value);
    // The first word labels a failure, so a case needs at least one word.
    EXPECT_EQ(options, c.options) << c.words[0];
    EXPECT_EQ(args.operands, c.operands) << c.words[0];
    EXPECT_EQ(args.help, c.help) << c.words[0];
  }
  CommandArgs args;
  std::string error;
  // Given twice, output answers with its last value; chapter-at, not given, answers with the
  // fallback.
  ASSERT_TRUE(ParseCommandArgs({"-o", "x", "-o", "y"}, kKnown, &args, &error));
  EXPECT_EQ(args.Value("output", "z"), "y");
  EXPECT_EQ(args.Value("chapter-at", "z"), "z");
  EXPECT_TRUE(args.Has("output"));
  EXPECT_FALSE(args.Has("force"));
}

TEST(CommandLineTest, WordsThatFitNoOptionAreRefused) {
  // In "-fv" the f is known but takes no value, so the rest of the word makes it unknown, as
  // "=yes" does for --force.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"--frob"}, "unknown option '--frob'"},
      {{"-fv"}, "unknown option '-fv'"},
      {{"--force=yes"}, "unknown option '--force=yes'"},
      {{"a", "-o"}, "option '-o' needs a value"},
      {{"--chapter-at"}, "option '--chapter-at' needs a value"},
  };
  for (const auto& [words, message] : cases) {
    CommandArgs args;
    std::string error;
    EXPECT_FALSE(ParseCommandArgs(words, kKnown, &args, &error)) << words[0];
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace qh
