#include "editing/character_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qh {
namespace {

// Unicode's own names, from Perl's copy of the Unicode character database:
// one line per code point, in order.
std::vector<std::string> UnicodeNames(const std::vector<char32_t>& characters) {
  std::string command = "perl -Mcharnames=:full -e 'print charnames::viacode($_), qq(\\n) for @ARGV'";
  for (char32_t c : characters) command += " " + std::to_string(static_cast<uint32_t>(c));
  std::vector<std::string> names;
  FILE* perl = popen(command.c_str(), "r");
  if (perl == nullptr) return names;
  std::string line;
  for (int c; (c = std::fgetc(perl)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    names.push_back(line);
    line.clear();
  }
  EXPECT_EQ(pclose(perl), 0) << "perl with its charnames module is needed (Debian: perl)";
  return names;
}

// Every name the program knows is the character's name in Unicode.
TEST(CharacterNamesTest, EveryNameKnownIsUnicodes) {
  std::vector<char32_t> named;
  std::vector<std::string> names;
  for (char32_t c = 0x80; c < 0x30000; ++c) {
    const std::string_view name = CharacterName(c);
    if (name.empty()) continue;
    named.push_back(c);
    names.emplace_back(name);
  }
  // The characters of code page 437 and of --translit's table at least.
  ASSERT_GT(named.size(), 300u);
  EXPECT_EQ(UnicodeNames(named), names);
}

}  // namespace
}  // namespace qh
