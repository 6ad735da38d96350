#include "platform/forwarding_platform.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "platform/pass_through_check.h"

namespace qh {
namespace {

TEST(ForwardingPlatformTest, EveryCallReachesThePlatformBeneath) {
  NotingPlatform beneath;
  ForwardingPlatform forwarding(beneath);
  EXPECT_EQ(CallsNotPassedOn(forwarding, beneath), "");
}

// The fault double without faults changes nothing: a test through it sees
// what the platform beneath gives, a terminal as well.
TEST(ForwardingPlatformTest, TheFaultDoubleWithoutFaultsPassesEveryCallOn) {
  NotingPlatform beneath;
  FaultPlatform faults(beneath);
  EXPECT_EQ(CallsNotPassedOn(faults, beneath), "");
}

}  // namespace
}  // namespace qh
