/*
 * Checks, from a table of sources, that both output names share the expected stem and that
 * name_cut tells when it was shortened.
 */
#include "compiler/qbuild_names.h"

#include <gtest/gtest.h>

namespace qh {
namespace {

TEST(QbuildNamesTest, NamesAndTheirCut) {
  struct Case {
    const char* source;
    const char* stem;
    bool cut;
  };
  // Both findutils sources meet in findutil.HLX; MY.OWN.HLX keeps only MY, which ends at a dot and
  // so counts as whole.
  const Case cases[] = {
      {"tools.txt", "tools", false},
      {"12345678.txt", "12345678", false},
      {"123456789.txt", "12345678", true},
      {"findutils-NEWS.txt", "findutil", true},
      {"findutils-NEWS.crlf.txt", "findutil", true},
      {"LONGHELPFILE", "LONGHELP", true},
      {"MY.OWN.HLX", "MY", false},
      {"../help.d/x", "../help.d/x", false},
      {"D:\\DOCS\\README.TXT", "D:\\DOCS\\README", false},
  };
  for (const Case& c : cases) {
    const QbuildNames names = QbuildOutputNames(c.source);
    EXPECT_EQ(names.compiled, std::string(c.stem) + ".HLX") << c.source;
    EXPECT_EQ(names.scratch, std::string(c.stem) + ".HLC") << c.source;
    EXPECT_EQ(names.name_cut, c.cut) << c.source;
  }
}

}  // namespace
}  // namespace qh
