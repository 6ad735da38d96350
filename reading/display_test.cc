#include "qhelp/display.h"

#include <gtest/gtest.h>

#include <string>

namespace qh {
namespace {

TEST(DisplayTest, TerminalSafeKeepsUtf8AndShowsControlsAsHex) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain.HLX", "plain.HLX"},
      {"caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x93\x96", "caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x93\x96"},
      {"a\x1B[2Jb", "a\\x1B[2Jb"},               // escape
      {"tab\there\nnl\r", "tab\\x09here\\x0Anl\\x0D"},
      {"del\x7F", "del\\x7F"},
      {"csi\xC2\x9B" "31m", "csi\\xC2\\x9B31m"},  // a C1 control in UTF-8
      {"\x9B" "31m", "\\x9B31m"},                 // the same as a lone byte
      {"latin1 \xE9t\xE9", "latin1 \\xE9t\\xE9"},  // not UTF-8
      {"\xC0\xAF", "\\xC0\\xAF"},                   // an overlong '/'
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // a surrogate
      {"cut \xE2\x94", "cut \\xE2\\x94"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalSafe(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace qh
