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
  };
  for (const Case& c : cases) EXPECT_EQ(StripExt(c.path), c.want) << c.path;
}

TEST(StripExtTest, LongDirectoryIsKeptWhole) {
  std::string directory = "/" + std::string(300, 'd') + "/";
  EXPECT_EQ(StripExt(directory + "verylongname.txt"), directory + "verylong");
}

}  // namespace
}  // namespace qh
