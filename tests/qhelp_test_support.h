// What qhelp's in-process tests share: compiled help files made by the real
// compiler in memory, and whole runs of qhelp against the memory double.
#ifndef QH_TESTS_QHELP_TEST_SUPPORT_H_
#define QH_TESTS_QHELP_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/qhelp_driver.h"
#include "platform/fake_platform.h"
#include "platform/forwarding_platform.h"
#include "tests/compiled_help.h"

namespace qh {

// Lines before the first chapter, two chapters named Two, a name that
// begins with a minus sign and one with a code page 437 line character.
inline constexpr char kSampleSource[] =
    "pre\r\n\fOne first\r\nline a\r\n\fTwo\r\nline b\r\nline c\r\n"
    "\f-dash\r\n\f\xC4" "box\r\nin the box\r\n\fTwo again\r\n";

// Three chapters named SHELL, as a manual page made into help has them,
// and two lines before the first chapter.
inline constexpr char kSharedSource[] =
    "bash(1)\r\nthe shell's manual\r\n"
    "\fSHELL GRAMMAR\r\nA simple command; see HISTORY.\r\n"
    "\fHISTORY\r\nthe SHELL keeps a list\r\n"
    "\fSHELL BUILTIN COMMANDS\r\nbuilt into the SHELL\r\n"
    "\fSHELL VARIABLES\r\nset by the SHELL, read by HISTORY\r\n";

// The platform beneath, with a console that is a terminal.
class OnATerminal : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  bool ConsoleIsTerminal() override { return true; }
};

// An environment variable set (or, for null, unset) while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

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
    memory_.SetFile("bash.HLX", CompiledHelp(kSharedSource));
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
