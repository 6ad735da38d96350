#include "shared/strip_ext.h"

#include <gtest/gtest.h>

namespace qh {
namespace {

TEST(StripExtTest, Table) {
  struct Case {
    const char* path;
    const char* want;
  };
  const Case cases[] = {
      {"HELP.HLX", "HELP"},
      {"D:\\DOCS\\MY.OWN.HLX", "D:\\DOCS\\MY"},
      {"LONGHELPFILE.HLX", "LONGHELP"},
      {"HELP", "HELP"},
      {"A:HELP.TXT", "A:HELP"},
      {"DIR.X\\HELP", "DIR.X\\HELP"},       // a full stop in a directory name
      {"../help/x.txt", "../help/x"},        // slash separates directories too
      {"/home/me/x.txt", "/home/me/x"},
      {"dir.d/sub/readme", "dir.d/sub/readme"},
      {"a\\b/c:d.e", "a\\b/c:d"},
      {"", ""},
      {".profile", ""},
      {"x.", "x"},
      // UTF-8 names lose no part of a character.
      {"日本語ヘルプ.txt", "日本"},
      {"docs/abcdefgé.txt", "docs/abcdefg"},
      {"abcdefgh日.txt", "abcdefgh"},
      {"ÄÖÜß.txt", "ÄÖÜß"},
      {"a😀😀.x", "a😀"},
      {"ヘルプ/日本語ヘルプ", "ヘルプ/日本"},
      // Other bytes are cut at 8, as DOS cuts them: code page 437 names,
      // and names that only begin as UTF-8.
      {"\x8E\x99\x9A\x84\x94\x81\xE1\x82\xA0.TXT", "\x8E\x99\x9A\x84\x94\x81\xE1\x82"},
      {"abcdefg\xC3\xA9\xFF.txt", "abcdefg\xC3"},
      {"abcdef\xED\xA0\x80.txt", "abcdef\xED\xA0"},  // a surrogate is no UTF-8
      {"abcde\xC0\xAF\xC0\xAF", "abcde\xC0\xAF\xC0"},  // nor an overlong form
  };
  for (const Case& c : cases) EXPECT_EQ(StripExt(c.path), c.want) << c.path;
}

TEST(StripExtTest, LongDirectoryIsKeptWhole) {
  std::string directory = "/" + std::string(300, 'd') + "/";
  EXPECT_EQ(StripExt(directory + "verylongname.txt"), directory + "verylong");
}

}  // namespace
}  // namespace qh
