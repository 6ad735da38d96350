// Every call of both programs failed in turn, in-process through the
// fault-injecting double: each open, create, read, write, seek and close of
// each file fails once at the Nth call and once at the Nth and all after,
// each write is also cut short, and each read also fails after some of its
// bytes came. Whatever happens, nothing is lost: the input is unchanged,
// exit 0 comes only with exact outputs, exit 1 with a message and the files
// exactly as the failing call left them (what earlier flushes passed to the
// system; for qunbuild's output also worked out from the format), and a
// compiled help file left behind is either complete or refused by qunbuild
// and found damaged by qhelp's checker.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include "compiler/qbuild_driver.h"
#include "decompiler/qunbuild_driver.h"
#include "fault/hostile_files.h"
#include "platform/fake_platform.h"
#include "platform/record_file.h"
#include "reading/verify.h"
#include "shared/index_entry.h"
#include "tests/buffile_model.h"

namespace qh {
namespace {

// Enough chapters that the index passes one data area, enough lines that
// the scratch file and the copy behind the index take several.
std::string SweepSource() {
  std::string s = "Lines before the first chapter.\r\n\r\n";
  for (int c = 1; c <= 45; ++c) {
    s += "\fChapter" + std::to_string(c) + "  The title of chapter " + std::to_string(c) + "\r\n";
    for (int l = 1; l <= 6; ++l)
      s += "Line " + std::to_string(l) + " of chapter " + std::to_string(c) +
           ": \xBA text \xC4\xC4\xC4\xC4 and CAPITALS, [link]@x^\r\n";
  }
  return s + "\f\r\n" + std::string(250, '7') + "\r\nThe last line.\r\n";
}

const FakeOp kOps[] = {FakeOp::kOpen, FakeOp::kCreate, FakeOp::kRead,
                       FakeOp::kWrite, FakeOp::kSeek, FakeOp::kClose};

// The last console line: what follows the last CR or LF before the final
// line end.
std::string LastLine(const std::string& console) {
  std::string text = console;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  size_t cut = text.find_last_of("\r\n");
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

std::string Describe(const Fault& f) {
  static const char* const kNames[] = {"open", "create", "read", "write", "seek", "close", "delete"};
  std::string s = std::string(kNames[static_cast<int>(f.op)]) + " #" + std::to_string(f.nth) +
                  (f.and_after ? "+" : "") + " of " + f.file;
  if (f.op == FakeOp::kRead && f.short_to >= 0)
    return s + " fails with " + std::to_string(f.code) + " after " + std::to_string(f.short_to) +
           " bytes came";
  if (f.short_to >= 0) return s + " cut to " + std::to_string(f.short_to) + " bytes";
  return s + " fails with " + std::to_string(f.code);
}

// True when qhelp's checker finds fault with the file.
bool Damaged(const std::string& compiled) {
  MemoryPlatform memory;
  memory.SetFile("c.HLX", compiled);
  VerifyResult result;
  return VerifyHelpFile(memory, "c.HLX", &result) == 0 &&
         (!result.problems.empty() || result.more_record_problems > 0);
}

// The first difference between two sets of files, or "".
std::string FirstDifference(const std::map<std::string, std::string>& got,
                            const std::map<std::string, std::string>& want) {
  for (const auto& [name, bytes] : want) {
    auto it = got.find(name);
    if (it == got.end()) return name + " is gone";
    if (it->second != bytes)
      return name + " has " + std::to_string(it->second.size()) + " bytes, not " +
             std::to_string(bytes.size());
  }
  for (const auto& [name, bytes] : got)
    if (!want.count(name)) return name + " is new";
  return "";
}

// True when qunbuild refuses the file as unfinished.
bool Refused(const std::string& compiled) {
  MemoryPlatform memory;
  memory.SetFile("c.HLX", compiled);
  return RunQunbuild({"c.HLX", "c.out"}, memory) == 1 &&
         memory.console() == std::string(kQunbuildBanner) + kQunbuildReadError + "\r\n";
}

struct Tally {
  int runs = 0, completed = 0, reported = 0;
};

void CheckQbuildRun(const Fault& fault, const std::string& source, const std::string& ref_hlx,
                    const std::string& ref_console, Tally& tally) {
  MemoryPlatform memory;
  FaultPlatform faults(memory);
  memory.SetFile("s.txt", source);
  faults.AddFault(fault);
  std::map<std::string, std::string> at_fault;
  faults.OnFirstFault([&] { at_fault = memory.Contents(); });
  const int code = RunQbuild({"s.txt"}, faults);
  const std::string what = Describe(fault);
  ++tally.runs;
  ASSERT_EQ(memory.FileBytes("s.txt"), source) << what;
  if (code == 0) {
    ++tally.completed;
    EXPECT_EQ(memory.FileBytes("s.HLX"), ref_hlx) << what;
    EXPECT_FALSE(memory.HasFile("s.HLC")) << what;
    EXPECT_EQ(memory.console(), ref_console) << what;
    return;
  }
  ++tally.reported;
  ASSERT_EQ(code, 1) << what;
  static const std::regex messages(
      "Error writing to \\.HL[XC]|Error reading input file|Error opening s\\.(txt|HLC|HLX)");
  EXPECT_TRUE(std::regex_match(LastLine(memory.console()), messages))
      << what << ": " << LastLine(memory.console());
  EXPECT_EQ(FirstDifference(memory.Contents(), at_fault), "") << what << ": changed after the failure";
  if (memory.HasFile("s.HLX")) {
    const std::string left = memory.FileBytes("s.HLX");
    EXPECT_TRUE(left == ref_hlx || (Refused(left) && (left.empty() || Damaged(left))))
        << what << ": unfinished file accepted";
  }
}

// What a failed qunbuild leaves in its output, worked out from the format:
// the lines whose records came in full before a failing read, or the
// writes of the output before a failing one; nullptr for other faults.
class QunbuildOutputs {
 public:
  QunbuildOutputs(const std::string& compiled, const std::string& text)
      : compiled_(compiled), lines_(test::LinesOfText(text)), writes_(test::WritesOf(lines_, true)),
        first_(static_cast<size_t>(
            DecodeEntry(reinterpret_cast<const uint8_t*>(compiled.data())).Offset)) {}

  bool Knows(const Fault& f) const {
    return (f.op == FakeOp::kRead && f.file == "in.HLX") || (f.op == FakeOp::kWrite && f.file == "out");
  }
  std::string After(const Fault& f) const {
    if (f.op == FakeOp::kWrite) {
      const size_t n = static_cast<size_t>(f.nth) - 1;
      return test::FileAfterWrites(writes_, n, f.short_to < 0 ? 0 : static_cast<size_t>(f.short_to));
    }
    // Read 1 takes the header's block, read k >= 2 the block from the first
    // record on at k - 2 blocks.
    if (f.nth == 1) return "";
    const size_t came = first_ + static_cast<size_t>(f.nth - 2) * RecordFile::kReadAhead;
    size_t whole = 0;
    for (size_t at = first_; at < compiled_.size(); ++whole) {
      at += 1 + static_cast<uint8_t>(compiled_[at]);
      if (at > came) break;
    }
    return test::FlushedAfter(lines_, whole, true);
  }

 private:
  const std::string& compiled_;
  std::vector<std::string> lines_;
  test::ModelWrites writes_;
  size_t first_;
};

void CheckQunbuildRun(const Fault& fault, const std::string& compiled, const std::string& text,
                      const QunbuildOutputs& outputs, Tally& tally) {
  MemoryPlatform memory;
  FaultPlatform faults(memory);
  memory.SetFile("in.HLX", compiled);
  faults.AddFault(fault);
  std::map<std::string, std::string> at_fault;
  faults.OnFirstFault([&] { at_fault = memory.Contents(); });
  const int code = RunQunbuild({"in.HLX", "out"}, faults);
  const std::string what = Describe(fault);
  ++tally.runs;
  ASSERT_EQ(memory.FileBytes("in.HLX"), compiled) << what;
  const std::string out = memory.FileBytes("out");
  if (code == 0) {
    ++tally.completed;
    EXPECT_EQ(out, text) << what;
    EXPECT_EQ(memory.console(), kQunbuildBanner) << what;
    return;
  }
  ++tally.reported;
  ASSERT_EQ(code, 1) << what;
  static const std::regex messages(
      "Error (opening input|opening output|reading input|writing to output) file\\.");
  EXPECT_TRUE(std::regex_match(LastLine(memory.console()), messages))
      << what << ": " << memory.console();
  EXPECT_EQ(FirstDifference(memory.Contents(), at_fault), "") << what << ": changed after the failure";
  if (outputs.Knows(fault)) {
    const std::string want = outputs.After(fault);
    EXPECT_EQ(out.size(), want.size()) << what;
    EXPECT_TRUE(out == want) << what;
  }
}

// Every fault of each kind on each file, for every call from 1 to the
// number of such calls a clean run makes (and one more).
template <typename Check>
void Sweep(FaultPlatform& probe, const std::vector<std::string>& files, Check check) {
  for (const std::string& file : files) {
    for (FakeOp op : kOps) {
      const int calls = probe.Calls(op, file);
      for (int n = 1; n <= calls + 1; ++n) {
        for (bool after : {false, true}) check(Fault{op, n, after, 5, -1, file});
        if (op == FakeOp::kWrite) {
          for (long k : {0L, 1L, 26L}) check(Fault{op, n, false, 0, k, file});
          check(Fault{op, n, false, 28, -1, file});
        }
        // A bad block inside the range read: some bytes come, then the
        // failure.
        if (op == FakeOp::kRead)
          for (long k : {1L, 979L}) check(Fault{op, n, false, 5, k, file});
      }
    }
  }
}

TEST(InjectedSweepTest, QbuildLosesNothingAtAnyCall) {
  const std::string source = SweepSource();
  MemoryPlatform memory;
  FaultPlatform probe(memory);
  memory.SetFile("s.txt", source);
  ASSERT_EQ(RunQbuild({"s.txt"}, probe), 0);
  const std::string ref_hlx = memory.FileBytes("s.HLX");
  const std::string ref_console = memory.console();
  ASSERT_GT(probe.Calls(FakeOp::kWrite, "s.HLX"), 10);
  Tally tally;
  Sweep(probe, {"s.txt", "s.HLC", "s.HLX"}, [&](const Fault& f) {
    CheckQbuildRun(f, source, ref_hlx, ref_console, tally);
  });
  std::printf("qbuild: %d injected faults, %d runs completed, %d reported\n", tally.runs,
              tally.completed, tally.reported);
  EXPECT_GT(tally.reported, tally.runs / 2);
}

TEST(InjectedSweepTest, QunbuildLosesNothingAtAnyCall) {
  // Long enough for several read-ahead blocks, so that reads fail in the
  // middle of the records and at their end.
  std::string source;
  for (int i = 0; i < 8; ++i) source += SweepSource();
  MemoryPlatform build;
  build.SetFile("s.txt", source);
  ASSERT_EQ(RunQbuild({"s.txt"}, build), 0);
  const std::string compiled = build.FileBytes("s.HLX");

  MemoryPlatform memory;
  FaultPlatform probe(memory);
  memory.SetFile("in.HLX", compiled);
  ASSERT_EQ(RunQunbuild({"in.HLX", "out"}, probe), 0);
  ASSERT_EQ(memory.FileBytes("out"), source);
  ASSERT_GE(probe.Calls(FakeOp::kRead, "in.HLX"), 5);
  const QunbuildOutputs outputs(compiled, source);
  Tally tally;
  Sweep(probe, {"in.HLX", "out"},
        [&](const Fault& f) { CheckQunbuildRun(f, compiled, source, outputs, tally); });
  std::printf("qunbuild: %d injected faults, %d runs completed, %d reported\n", tally.runs,
              tally.completed, tally.reported);
  EXPECT_GT(tally.reported, tally.runs / 2);
}

}  // namespace
}  // namespace qh
