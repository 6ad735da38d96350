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
      // Invisible characters that change the layout: an override that shows
      // "exe.txt" for "txt.exe", zero-width ones, isolates, a mark.
      {"a\xE2\x80\xAEtxt.exe", "a\\u202Etxt.exe"},
      {"\xE2\x80\x8B\xE2\x80\x8F\xE2\x80\xAA", "\\u200B\\u200F\\u202A"},
      {"\xE2\x81\xA6x\xE2\x81\xA9\xD8\x9C", "\\u2066x\\u2069\\u061C"},
      // Their neighbours are ordinary text.
      {"\xE2\x80\x8A\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\x8A\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalSafe(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace qh
