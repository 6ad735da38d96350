// What qhelp's in-process tests share: compiled help files made by the real
// compiler in memory, and whole runs of qhelp against the memory double.
#ifndef QH_TESTS_QHELP_TEST_SUPPORT_H_
#define QH_TESTS_QHELP_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/qhelp_driver.h"
#include "platform/fake_platform.h"
#include "tests/compiled_help.h"

namespace qh {

// Lines before the first chapter, two chapters named Two, a name that
// begins with a minus sign and one with a code page 437 line character.
inline constexpr char kSampleSource[] =
    "pre\r\n\fOne first\r\nline a\r\n\fTwo\r\nline b\r\nline c\r\n"
    "\f-dash\r\n\f\xC4" "box\r\nin the box\r\n\fTwo again\r\n";

struct Outcome {
  int code;
  std::string out, err;
};

// A pager that only counts how often it was started.
struct CountingPager : Pager {
  void Start() override { ++starts; }
  int starts = 0;
};

// Runs qhelp with files and results in memory_ (s.txt and its s.HLX are
// there), or through a platform standing in front of it.
class QhelpRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memory_.SetFile("s.txt", kSampleSource);
    memory_.SetFile("s.HLX", CompiledHelp(kSampleSource));
  }

  Outcome Qhelp(const std::vector<std::string>& args, Platform* os = nullptr,
                Pager* pager = nullptr) {
    MemoryPlatform errors;
    const size_t before = memory_.console().size();
    const int code = RunQhelp(args, os != nullptr ? *os : memory_, errors, pager);
    return {code, memory_.console().substr(before), errors.console()};
  }

  MemoryPlatform memory_;
};

}  // namespace qh

#endif  // QH_TESTS_QHELP_TEST_SUPPORT_H_
