#include "platform/error_codes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>

namespace qh {
namespace {

// A code of our own must never be read as a cause the system gave: no
// errno has its value, and its text is ours.
TEST(ErrorCodesTest, OwnCodesLieOutsideTheSystemsAndHaveTheirOwnText) {
  std::set<std::string> texts;
  for (int code : {kErrShortRead, kErrNotOpen, kErrBadArgument, kErrNoStandardInput,
                   kErrInputTooLarge, kErrInputIsOutput, kErrInputUsedUp, kErrMatchFailed}) {
    SCOPED_TRACE(code);
    EXPECT_GE(code, kFirstOwnCode);
    EXPECT_LE(code, INT16_MAX);  // fits the status word
    EXPECT_EQ(std::string(std::strerror(code)), "Unknown error " + std::to_string(code));
    EXPECT_TRUE(texts.insert(ErrorText(code)).second);
    EXPECT_EQ(ErrorText(code).find("Unknown"), std::string::npos);
  }
  EXPECT_EQ(ErrorText(ENOSPC), std::strerror(ENOSPC));
  EXPECT_EQ(ErrorText(kShortWriteCode),
            "the system wrote fewer bytes than asked (the disk is full)");
}

}  // namespace
}  // namespace qh
