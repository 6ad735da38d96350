// The real qunbuild: output names, every failure that Linux can produce for
// real, and a compiled help file cut at every length.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/buffile_model.h"
#include "tests/e2e_support.h"

namespace qh::test {
namespace {

const std::string kReadError = "Error reading input file.\r\n";
const std::string kWriteError = "Error writing to output file.\r\n";
const std::string kSameFile = "Error: output file is the input file.\r\n";

// The golden file with its header entry's Offset replaced.
std::string WithOffset(std::string file, uint32_t offset) {
  for (int i = 0; i < 4; ++i) file[21 + i] = static_cast<char>(offset >> (8 * i));
  return file;
}

class QunbuildTest : public E2eTest {
 protected:
  const std::string small_ = Testdata("small.txt");  // its own text back
  const std::string golden_ = GoldenHelpFile("small");
};

TEST_F(QunbuildTest, OutputNames) {
  struct Case {
    std::string input;
    std::vector<std::string> args;  // the input name first
    std::string output;
    bool read_only = false;  // an input the user may read but not write
  };
  const Case cases[] = {
      {"HELP.HLX", {"HELP.HLX"}, "HELP.HLP"},
      {"HELP.HLX", {"HELP.HLX", "OUT", "third"}, "OUT"},
      {"sub.d/MY.OWN.HLX", {"sub.d/MY.OWN.HLX"}, "sub.d/MY.HLP"},
      {"LONGHELPFILE.HLX", {"LONGHELPFILE.HLX"}, "LONGHELP.HLP"},
      {"日本語ヘルプ.HLX", {"日本語ヘルプ.HLX"}, "日本.HLP"},
      {"HELP", {"HELP"}, "HELP.HLP"},
      {"ro.HLX", {"ro.HLX"}, "ro.HLP", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Fresh();
    std::string dir = std::filesystem::path(c.input).parent_path().string();
    if (!dir.empty()) MakeDir(dir);
    Put(c.input, golden_);
    RunOptions options;
    if (c.read_only) {
      ::chmod(Path(c.input).c_str(), 0444);
      OpenToEveryone();
      options.unprivileged = true;
    }
    RunResult run = Qunbuild(c.args, options);
    if (SkippedUnprivileged(options, run, c.input)) continue;
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.out, kQunbuildBanner);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Get(c.output), small_);
    EXPECT_EQ(Get(c.input), golden_);
    std::vector<std::string> want = {
        std::filesystem::path(c.input).filename().string(),
        std::filesystem::path(c.output).filename().string()};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Files(dir), want);
  }
}

// The text of the sample help source, larger than two data areas of the
// output.
std::string SampleText() {
  return JoinCrLf(SplitLines(ReadFile(kExamplesDir + "/tools.txt").value_or("")));
}

TEST_F(QunbuildTest, RealFailuresEndWithTheirMessage) {
  RunOptions from_pipe;
  from_pipe.stdin_bytes = golden_;
  // A compiled sample whose text needs several flushes of the output.
  std::string sample_text;
  auto compile_sample = [&] {
    sample_text = SampleText();
    Put("big.txt", sample_text);
    ASSERT_EQ(Qbuild({"big.txt"}).exit_code, 0);
    std::filesystem::remove(Path("big.txt"));
  };

  struct Case {
    const char* what;
    std::function<void()> setup;
    std::vector<std::string> args;
    RunOptions options;
    int exit_code;
    std::string console;  // after the banner
    std::vector<std::string> files;
    std::function<void()> check = [] {};
  };
  const Case cases[] = {
      {"no argument", [&] { Put("s.HLX", golden_); }, {}, {}, 1,
       "USAGE:  QUNBUILD inputfilename outputfilename\r\n", {"s.HLX"}},
      {"missing input", [] {}, {"s.HLX"}, {}, 1,
       "Error opening input file.\r\n", {}},
      {"directory as input", [&] { MakeDir("d.HLX"); }, {"d.HLX"}, {}, 1,
       "Error opening input file.\r\n", {"d.HLX"}},
      {"unreadable input",
       [&] {
         Put("s.HLX", golden_);
         ::chmod(Path("s.HLX").c_str(), 0);
         OpenToEveryone();
       },
       {"s.HLX"}, AsNobody(), 1, "Error opening input file.\r\n", {"s.HLX"}},
      {"output cannot be created", [&] { Put("s.HLX", golden_); },
       {"s.HLX", "nodir/out"}, {}, 1, "Error opening output file.\r\n", {"s.HLX"}},
      {"output named as the input", [&] { Put("s.HLX", golden_); },
       {"s.HLX", "./s.HLX"}, {}, 1, kSameFile, {"s.HLX"}},
      {"output a symbolic link to the input",
       [&] {
         Put("s.HLX", golden_);
         Symlink("s.HLX", "out");
       },
       {"s.HLX", "out"}, {}, 1, kSameFile, {"out", "s.HLX"}},
      {"output a hard link to the input",
       [&] {
         Put("s.HLX", golden_);
         std::filesystem::create_hard_link(Path("s.HLX"), Path("out"));
       },
       {"s.HLX", "out"}, {}, 1, kSameFile, {"out", "s.HLX"}},
      {"default output is the input", [&] { Put("s.HLP", golden_); },
       {"s.HLP"}, {}, 1, kSameFile, {"s.HLP"},
       [&] { EXPECT_EQ(Get("s.HLP"), golden_); }},
      {"input shorter than a header entry", [&] { Put("s.HLX", golden_.substr(0, 26)); },
       {"s.HLX"}, {}, 1, kReadError, {"s.HLP", "s.HLX"},
       [&] { EXPECT_EQ(Get("s.HLP"), ""); }},
      {"header Offset -1", [&] { Put("s.HLX", WithOffset(golden_, 0xFFFFFFFF)); },
       {"s.HLX"}, {}, 1, kReadError, {"s.HLP", "s.HLX"},
       [&] { EXPECT_EQ(Get("s.HLP"), ""); }},
      {"header Offset with its top bit set",
       [&] { Put("s.HLX", WithOffset(golden_, 0x80000000)); }, {"s.HLX"}, {}, 1,
       kReadError, {"s.HLP", "s.HLX"}, [&] { EXPECT_EQ(Get("s.HLP"), ""); }},
      {"header Offset at the end of the file",
       [&] { Put("s.HLX", WithOffset(golden_, 200)); }, {"s.HLX"}, {}, 0, "",
       {"s.HLP", "s.HLX"}, [&] { EXPECT_EQ(Get("s.HLP"), ""); }},
      {"header Offset far past the end of the file",
       [&] { Put("s.HLX", WithOffset(golden_, 0x7FFFFFFF)); }, {"s.HLX"}, {}, 0, "",
       {"s.HLP", "s.HLX"}, [&] { EXPECT_EQ(Get("s.HLP"), ""); }},
      {"header Title that is no format tag",
       [&] { Put("s.HLX", "\x05" "OTHER!" + golden_.substr(7)); }, {"s.HLX"}, {}, 0, "",
       {"s.HLP", "s.HLX"}, [&] { EXPECT_EQ(Get("s.HLP"), small_); }},
      // A pipe cannot move to Offset; the error shows at the next read.
      {"move to Offset fails", [] {}, {"/dev/stdin", "out"}, from_pipe, 1,
       kReadError, {"out"}, [&] { EXPECT_EQ(Get("out"), ""); }},
      // One line: the only write is the closing flush.
      {"output on /dev/full",
       [&] {
         Put("s.txt", "One line\r\n");
         ASSERT_EQ(Qbuild({"s.txt"}).exit_code, 0);
         std::filesystem::remove(Path("s.txt"));
       },
       {"s.HLX", "/dev/full"}, {}, 1, kWriteError, {"s.HLX"}},
      {"file-size limit at the closing flush", [&] { Put("s.HLX", golden_); },
       {"s.HLX"}, WithFileSizeLimit(50), 1, kWriteError, {"s.HLP", "s.HLX"},
       [&] { EXPECT_EQ(Get("s.HLP"), small_.substr(0, 50)); }},
      {"file-size limit while writing lines", compile_sample, {"big.HLX"},
       WithFileSizeLimit(1500), 1, kWriteError, {"big.HLP", "big.HLX"},
       [&] { EXPECT_EQ(Get("big.HLP"), sample_text.substr(0, 1500)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    c.setup();
    RunResult run = Qunbuild(c.args, c.options);
    if (SkippedUnprivileged(c.options, run, c.what)) continue;
    EXPECT_EQ(run.exit_code, c.exit_code) << Describe(run);
    EXPECT_EQ(run.out, kQunbuildBanner + c.console);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Files(), c.files);
    c.check();
  }
}

std::string TruncationSource() {
  std::string s = "Before the first chapter\r\n";
  for (int c = 0; c < 6; ++c) {
    s += "\fPart" + std::to_string(c) + " of the text\r\n";
    s += std::string(250, '=') + "\r\n" + std::string(240, '\xC4') + "\r\n";
    s += "Text with x-ray \xBA box\r\n\r\n\x80\x91\xA2\xB3\xC4\xD5\xE6\xF7\r\n";
  }
  return s;
}

// Cut at every length, a compiled help file gives exactly the lines whose
// records came in full, or "Error reading input file." with the lines
// flushed before the broken record; nothing else, and no crash.
TEST_F(QunbuildTest, CutAtEveryLength) {
  const std::string source = TruncationSource();
  Put("s.txt", source);
  ASSERT_EQ(Qbuild({"s.txt"}).exit_code, 0);
  const std::string compiled = Get("s.HLX");
  const std::vector<std::string> lines = SplitLines(source);
  const HelpFile parsed = ParseHelpFile(compiled);
  ASSERT_EQ(parsed.error, "");
  const size_t first = static_cast<size_t>(parsed.header.offset);
  ASSERT_GT(JoinCrLf(lines).size(), 3 * 980u);

  for (size_t n = 0; n <= compiled.size(); ++n) {
    SCOPED_TRACE("cut at " + std::to_string(n));
    Put("cut.HLX", compiled.substr(0, n));
    RunResult run = Qunbuild({"cut.HLX", "out"});
    // What a cut at n leaves: the records that end at or before n.
    bool whole = true;
    size_t complete = 0;
    if (n < 27) {
      whole = false;
    } else if (n > first) {
      size_t at = first;
      while (at < n) {
        size_t next = at + 1 + static_cast<uint8_t>(compiled[at]);
        if (next > n) break;
        at = next;
        ++complete;
      }
      whole = at == n;
    }
    EXPECT_EQ(run.err, "");
    if (whole) {
      EXPECT_EQ(run.exit_code, 0) << Describe(run);
      EXPECT_EQ(run.out, kQunbuildBanner);
      EXPECT_EQ(Get("out"), JoinCrLf({lines.begin(), lines.begin() + complete}));
    } else {
      EXPECT_EQ(run.exit_code, 1) << Describe(run);
      EXPECT_EQ(run.out, kQunbuildBanner + kReadError);
      EXPECT_EQ(Get("out"), FlushedAfter(lines, complete, true));
    }
    if (HasFailure()) break;  // one cut tells enough
  }
}

// Standard output redirected to a file that is also named as the output:
// the banner lands before the output is created, which empties the file, so
// that it holds exactly the text, as on DOS.
TEST_F(QunbuildTest, OutputThatIsStandardOutputHoldsExactlyTheText) {
  Put("s.HLX", golden_);
  RunOptions to_file;
  to_file.out = Stdout::kFile;
  to_file.stdout_file = Path("out.txt");
  RunResult run = Qunbuild({"s.HLX", "/dev/stdout"}, to_file);
  EXPECT_EQ(run.exit_code, 0) << Describe(run);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Get("out.txt"), small_);
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.txt", "s.HLX"}));
  // Without it, the file holds the console.
  run = Qunbuild({"s.HLX", "s.HLP"}, to_file);
  EXPECT_EQ(run.exit_code, 0) << Describe(run);
  EXPECT_EQ(Get("out.txt"), kQunbuildBanner);
  EXPECT_EQ(Get("s.HLP"), small_);
}

// A read of the input that fails after some bytes came (the shim gives it
// for real) is reported: nothing of the records it held is written.
TEST_F(QunbuildTest, ReadThatFailsAfterSomeBytesCameIsReported) {
  // Read 1 takes the header's block, read 3 the records' block (read 2
  // found the end of the first).
  for (int nth : {1, 3}) {
    SCOPED_TRACE(nth);
    Fresh();
    Put("s.HLX", golden_);
    RunResult run = Qunbuild({"s.HLX", "out"}, WithPartialRead("s.HLX", nth, 30));
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    EXPECT_EQ(run.out, kQunbuildBanner + kReadError);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Get("out"), "");
    EXPECT_EQ(Get("s.HLX"), golden_);
  }
}

}  // namespace
}  // namespace qh::test
