#include "exporter/piped_sink.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/export_test_support.h"

namespace qh {
namespace {

// The calls reach the sink in order, however little text may wait; a
// failure of the sink comes back from a later call and from Finish, with
// the page it befell, and no call is made after it.
TEST(PipedSink, CallsInOrderAndTheFirstFailure) {
  // fail_at: the sink's call that fails (0: none); page: the page begun
  // last by then.
  const struct {
    int fail_at;
    std::string page;
  } cases[] = {{0, ""}, {1, "a.html"}, {3, "a.html"}, {4, "a.html"}, {5, "b.html"}, {7, "b.html"}};
  for (const auto& c : cases) {
    for (bool spin : {true, false}) {
      MemorySink sink;
      sink.fail_at = c.fail_at;
      int first_failure = 0;
      {
        PipedSink piped(sink, 3, 1, spin);  // most writes here wait for the one before
        auto note = [&first_failure](int code) {
          if (first_failure == 0) first_failure = code;
        };
        note(piped.Begin("a.html"));
        note(piped.Write("xx"));
        note(piped.Take(std::string("yyyy")));
        note(piped.End());
        note(piped.Begin("b.html"));
        note(piped.Write("zz"));
        note(piped.End());
        const int finished = piped.Finish();
        if (c.fail_at == 0) {
          EXPECT_EQ(finished, 0);
          EXPECT_EQ(first_failure, 0);
          EXPECT_EQ(sink.pages, (std::map<std::string, std::string>{{"a.html", "xxyyyy"},
                                                                    {"b.html", "zz"}}));
        } else {
          EXPECT_EQ(finished, 28) << c.fail_at;
          EXPECT_EQ(piped.failed_page(), c.page) << c.fail_at;
          EXPECT_EQ(sink.calls, c.fail_at) << "a call made after the failure";
        }
      }
      EXPECT_EQ(sink.calls, c.fail_at == 0 ? 7 : c.fail_at);
    }
  }
}

// Calls still waiting when the pipe goes are dropped: what was made is a
// beginning of what was given, in order, and nothing is made after.
TEST(PipedSink, WaitingCallsAreDroppedAtTheEnd) {
  MemorySink sink;
  {
    PipedSink piped(sink, 1 << 20);
    piped.Begin("a.html");
    for (int i = 0; i < 1000; ++i) piped.Write(std::to_string(i % 10));
  }
  const int made = sink.calls;
  std::string given;
  for (int i = 0; i + 1 < made; ++i) given += std::to_string(i % 10);
  EXPECT_EQ(made > 0 ? sink.pages["a.html"] : "", given);
}

}  // namespace
}  // namespace qh
