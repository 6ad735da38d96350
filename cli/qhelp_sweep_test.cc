// Every qhelp command that writes, under every call of the platform failed
// in turn (once, and from then on) and every read failed after some of its
// bytes came, in-process on the real file system through the fault double.
// After each run: the exit code and exactly the results of a run without
// faults, or exit 2 with a message, every file and folder exactly as it was (the
// old output untouched, with its mode, and nothing left beside it), and on
// standard output at most a first part of the results.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/qhelp_driver.h"
#include "platform/fake_platform.h"
#include "tests/compiled_help.h"
#include "tests/file_tree.h"

namespace qh {
namespace {

namespace fs = std::filesystem;
using test::CapturingPlatform;
using test::Differences;
using test::Snapshot;
using test::WriteBytes;

// A help source of several chapters of a few hundred lines, so that the
// reads and writes of each command come in several blocks and an export
// renders each chapter in several runs.
std::string SweepSource() {
  std::string s = "Lines before the first chapter.\r\n\r\n";
  for (int c = 1; c <= 6; ++c) {
    s += "\fChapter" + std::to_string(c) + "  The title of chapter " + std::to_string(c) + "\r\n";
    for (int l = 1; l <= 600; ++l)
      s += "Line " + std::to_string(l) + " of Chapter" + std::to_string(c % 6 + 1) +
           ": \xBA text \xC4\xC4\xC4\xC4 and CAPITALS, ```` [link](x) " +
           std::string(static_cast<size_t>(l % 90), 'w') + "\r\n";
  }
  return s + "\f\r\n" + std::string(250, '7') + "\r\nThe last line.\r\n";
}

std::string SweepText() {
  std::string s;
  for (int l = 1; l <= 12000; ++l)
    s += (l % 20 == 0 ? "# Heading " : "caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80 line ") +
         std::to_string(l) + "\n";
  return s;
}

struct Command {
  std::vector<std::string> args;  // "@" stands for the test's folder
};

class QhelpSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempFolder("qh_sweep");
    ASSERT_FALSE(root_.empty());
    source_ = SweepSource();
    compiled_ = CompiledHelp(source_);
    text_ = SweepText();
  }
  void TearDown() override { fs::remove_all(root_); }

  // The folder as every run finds it: the inputs, old outputs of each
  // kind (a file of mode 0640, a site, an empty folder).
  void Reset() {
    for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
    WriteBytes(root_ / "s.txt", source_);
    WriteBytes(root_ / "c.HLX", compiled_);
    WriteBytes(root_ / "u.txt", text_);
    for (const char* old : {"out.HLX", "out.txt"}) {
      WriteBytes(root_ / old, "old");
      fs::permissions(root_ / old, fs::perms(0640));
    }
    fs::create_directories(root_ / "site" / "sub");
    WriteBytes(root_ / "site" / "old.html", "old");
    WriteBytes(root_ / "site" / "sub" / "deep.txt", "deep");
    fs::permissions(root_ / "site", fs::perms(0750));
    fs::create_directory(root_ / "empty");
  }

  std::vector<std::string> Args(const Command& c) const {
    std::vector<std::string> args;
    for (const std::string& a : c.args)
      args.push_back(a.rfind("@/", 0) == 0 ? (root_ / a.substr(2)).string() : a);
    return args;
  }

  struct Run {
    int code;
    std::string out, err;
  };
  Run Qhelp(const Command& c, FaultPlatform& faults, CapturingPlatform& real) {
    CapturingPlatform errors;
    const int code = RunQhelp(Args(c), faults, errors);
    return {code, real.console, errors.console};
  }

  // Sweeps one command; the number of faulty runs.
  int Sweep(const Command& c) {
    const std::string label = c.args[0] + " " + c.args[1];
    Reset();
    const auto initial = Snapshot(root_, true);
    CapturingPlatform probe_real;
    FaultPlatform probe(probe_real);
    const Run ref = Qhelp(c, probe, probe_real);
    // check finds problems in the sweep's source (its long line): exit 1.
    EXPECT_EQ(ref.code, c.args[0] == "check" ? 1 : 0) << label << ": " << ref.err;
    const auto result = Snapshot(root_, true);
    int runs = 0, failed = 0;
    for (FakeOp op : kEveryFakeOp) {
      const int calls = probe.Calls(op);
      for (int n = 1; n <= calls; ++n) {
        std::vector<Fault> faults = {{op, n, false, 5, -1, ""}, {op, n, true, 5, -1, ""}};
        if (op == FakeOp::kRead)
          for (long k : {1L, 979L}) faults.push_back({op, n, false, 5, k, ""});
        if (op == FakeOp::kWrite) {
          for (long k : {0L, 26L}) faults.push_back({op, n, false, 0, k, ""});
          faults.push_back({op, n, false, 28, -1, ""});
        }
        for (const Fault& f : faults) {
          Reset();
          CapturingPlatform real;
          FaultPlatform faulty(real);
          faulty.AddFault(f);
          const Run run = Qhelp(c, faulty, real);
          ++runs;
          failed += run.code != ref.code;
          if (std::getenv("QH_SWEEP_SHOW") && run.code == ref.code)
            std::printf("passed: %s %s\n", label.c_str(), FakeOpName(op));
          const std::string what = label + ": " + FakeOpName(op) + " #" + std::to_string(n) +
                                   (f.and_after ? "+" : "") + " code " + std::to_string(f.code) +
                                   " short " + std::to_string(f.short_to);
          Check(what, run, ref, initial, result);
        }
      }
    }
    std::printf("%s: %d runs with a fault, %d of them failed\n", label.c_str(), runs, failed);
    // Most faults strike: a sweep whose faults miss tests nothing.
    EXPECT_GT(failed, runs / 2) << label;
    return runs;
  }

  void Check(const std::string& what, const Run& run, const Run& ref,
             const std::map<std::string, std::string>& initial,
             const std::map<std::string, std::string>& result) {
    const auto now = Snapshot(root_, true);
    // What reached standard output is never made up.
    EXPECT_EQ(ref.out.compare(0, run.out.size(), run.out), 0) << what;
    if (run.code == ref.code) {
      EXPECT_EQ(run.out, ref.out) << what;
      EXPECT_EQ(run.err, ref.err) << what;
      EXPECT_EQ(Differences(now, result), "") << what << ": " << run.err;
      return;
    }
    EXPECT_EQ(run.code, 2) << what << ": " << run.err;
    EXPECT_EQ(run.err.rfind("qhelp", 0), 0u) << what << ": " << run.err;
    // Once the pages are in place, old contents that cannot be removed
    // stay under the name the message gives; so do unfinished files or
    // pages that cannot be removed: nothing else may differ.
    const bool published = run.err.find(" is written, ") != std::string::npos;
    const std::string changed = Differences(now, published ? result : initial);
    for (size_t at = 0, end; at < changed.size(); at = end + 1) {
      end = changed.find(' ', at);
      const std::string name = changed.substr(at, end - at);
      const std::string top = name.substr(0, name.find('/'));
      EXPECT_TRUE(top.rfind(".site.qhelp-", 0) == 0 ||
                  (top.size() > 4 && top.compare(top.size() - 4, 4, ".tmp") == 0))
          << what << ": " << name << " changed: " << run.err;
      EXPECT_NE(run.err.find(top), std::string::npos)
          << what << ": " << name << " is left unnamed: " << run.err;
    }
  }

  fs::path root_;
  std::string source_, compiled_, text_;
};

TEST_F(QhelpSweepTest, BuildLosesNothingAtAnyCall) {
  int runs = 0;
  for (const Command& c : std::vector<Command>{
           {{"build", "-f", "-o", "@/out.HLX", "@/s.txt"}},
           {{"build", "--utf8", "--chapter-at", "^# ", "-f", "-o", "@/out.HLX", "@/u.txt"}},
           {{"build", "-o", "-", "@/s.txt"}}})
    runs += Sweep(c);
  EXPECT_GT(runs, 100);
}

TEST_F(QhelpSweepTest, TextAndSourceLoseNothingAtAnyCall) {
  int runs = 0;
  for (const Command& c : std::vector<Command>{{{"text", "-f", "-o", "@/out.txt", "@/c.HLX"}},
                                               {{"text", "@/c.HLX"}},
                                               {{"source", "-f", "-o", "@/out.txt", "@/u.txt"}},
                                               {{"source", "@/u.txt"}}})
    runs += Sweep(c);
  EXPECT_GT(runs, 100);
}

TEST_F(QhelpSweepTest, HtmlLosesNothingAtAnyCall) {
  int runs = 0;
  for (const Command& c : std::vector<Command>{
           {{"html", "@/c.HLX", "-o", "@/site", "--force"}},
           {{"html", "@/c.HLX", "-o", "@/site", "--force", "--markdown"}},
           {{"html", "@/c.HLX", "-o", "@/site", "--force", "--single"}},
           {{"html", "@/c.HLX", "-o", "@/empty"}}})
    runs += Sweep(c);
  EXPECT_GT(runs, 400);
}

TEST_F(QhelpSweepTest, ResultsOnStandardOutputLoseNothingAtAnyCall) {
  int runs = 0;
  for (const Command& c : std::vector<Command>{{{"list", "@/c.HLX"}},
                                               {{"show", "@/c.HLX", "Chapter3"}},
                                               {{"grep", "-n", "Line 59", "@/c.HLX"}},
                                               {{"verify", "@/c.HLX"}},
                                               {{"check", "@/s.txt"}}})
    runs += Sweep(c);
  EXPECT_GT(runs, 40);
}

}  // namespace
}  // namespace qh
