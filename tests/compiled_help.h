// Test support: the compiled help file that qbuild writes for a source,
// made in memory.
#ifndef QH_TESTS_COMPILED_HELP_H_
#define QH_TESTS_COMPILED_HELP_H_

#include <gtest/gtest.h>

#include <string>

#include "compiler/qbuild_driver.h"
#include "platform/fake_platform.h"

namespace qh {

inline std::string CompiledHelp(const std::string& source) {
  MemoryPlatform scratch;
  scratch.SetFile("s.txt", source);
  EXPECT_EQ(RunQbuild({"s.txt"}, scratch), 0);
  return scratch.FileBytes("s.HLX");
}

}  // namespace qh

#endif  // QH_TESTS_COMPILED_HELP_H_
