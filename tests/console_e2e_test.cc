// A console that cannot be written (closed, full, a pipe nobody reads)
// changes neither the files nor the exit code of either program.
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace qh::test {
namespace {

class ConsoleTest : public E2eTest {};

// Each case takes a source to s.HLX and back to s.HLP, then runs both programs on an input that
// does not exist, so success and failure are both tried with the same broken console.
TEST_F(ConsoleTest, UnwritableConsoleChangesNothing) {
  const std::string small = Testdata("small.txt");
  const std::string golden = GoldenHelpFile("small");
  struct Case {
    const char* what;
    RunOptions options;
  };
  RunOptions closed, all_closed, full, broken, broken_ignored;
  closed.out = Stdout::kClosed;
  // With 0, 1 and 2 closed, the first files opened would get them.
  all_closed.out = Stdout::kClosed;
  // The system gives a newly opened file the lowest free descriptor, so console text could land in
  // a help file; the byte comparisons below would show it.
  all_closed.close_stdin = all_closed.close_stderr = true;
  // This device opens normally, but each write to it fails as if the disk were full.
  full.out = Stdout::kDevFull;
  broken.out = Stdout::kBrokenPipe;
  broken_ignored.out = Stdout::kBrokenPipe;
  // By default SIGPIPE ends a process that writes to a pipe without a reader; when it is ignored,
  // the write returns an error instead, so the two pipe cases test different paths.
  broken_ignored.sigpipe_ignored = true;
  const Case cases[] = {
      {"closed standard output", closed},
      {"standard input, output and error closed", all_closed},
      {"standard output on /dev/full", full},
      {"pipe without reader, SIGPIPE default", broken},
      {"pipe without reader, SIGPIPE ignored", broken_ignored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Put("s.txt", small);
    RunResult build = Qbuild({"s.txt"}, c.options);
    EXPECT_EQ(build.exit_code, 0) << Describe(build);
    EXPECT_EQ(Get("s.HLX"), golden);
    RunResult back = Qunbuild({"s.HLX"}, c.options);
    EXPECT_EQ(back.exit_code, 0) << Describe(back);
    EXPECT_EQ(Get("s.HLP"), small);
    RunResult build_fails = Qbuild({"nosuch.txt"}, c.options);
    EXPECT_EQ(build_fails.exit_code, 1) << Describe(build_fails);
    RunResult back_fails = Qunbuild({"nosuch.HLX"}, c.options);
    EXPECT_EQ(back_fails.exit_code, 1) << Describe(back_fails);
    // The exact list also shows that the two failed runs left no output file behind.
    EXPECT_EQ(Files(), (std::vector<std::string>{"s.HLP", "s.HLX", "s.txt"}));
    for (const RunResult* run : {&build, &back, &build_fails, &back_fails})
      EXPECT_EQ(run->err, "");
  }
}

}  // namespace
}  // namespace qh::test
