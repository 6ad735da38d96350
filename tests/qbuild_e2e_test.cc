// The real qbuild: golden compiled help files and console bytes, the names
// it gives its files, and every failure that Linux can produce for real.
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

const std::string kUsage =
    "USAGE:  QBUILD inputfilename\r\n        generates .HLX file\r\n";

std::string Progress(int chapters) {
  std::string text;
  for (int k = 1; k <= chapters; ++k) text += "Chapter " + std::to_string(k) + "\r";
  return text;
}

// The entry that heads small.txt's compiled file until the header replaces
// it: no Title, Offset -1, and the one line before the first chapter line.
std::string Placeholder() {
  return std::string(21, '\0') + "\xFF\xFF\xFF\xFF" + std::string("\x01\x00", 2);
}

class QbuildTest : public E2eTest {
 protected:
  const std::string small_ = Testdata("small.txt");
  const std::string small_golden_ = GoldenHelpFile("small");
  // What qbuild writes for small.txt: its five chapters and 71 bytes
  // becoming 200, 100 - 20000 / 71 = -181.
  const std::string small_console_ =
      kQbuildBanner + Progress(5) +
      "Original file: 0K, New file (with index):  0K, Percent gained: -181%\r\n";
};

TEST_F(QbuildTest, GoldenFilesAndConsole) {
  struct Case {
    const char* name;
    std::string console;
    bool leftovers;  // a scratch and a compiled file of an earlier run
  };
  const Case cases[] = {
      {"small", small_console_, false},
      // 32 bytes becoming 105: 100 - 10500 / 32 = -228.
      {"worked",
       kQbuildBanner + Progress(2) +
           "Original file: 0K, New file (with index):  0K, Percent gained: -228%\r\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const std::string name = c.name;
    Put(name + ".txt", Testdata(name + ".txt"));
    if (c.leftovers) {
      Put(name + ".HLX", std::string(3000, 'z'));
      Put(name + ".HLC", std::string(5000, 'y'));
    }
    RunResult run = Qbuild({name + ".txt"});
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.out, c.console);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Get(name + ".HLX"), GoldenHelpFile(name));
    EXPECT_EQ(Files(), (std::vector<std::string>{name + ".HLX", name + ".txt"}));
  }
}

TEST_F(QbuildTest, OutputNamesFollowTheSourceName) {
  struct Case {
    std::vector<std::string> args;
    std::string dir;       // where the source lies, "" for the test's own
    std::string compiled;  // the compiled help file's path
  };
  const Case cases[] = {
      // One argument with a blank; a second argument is ignored.
      {{"my help.txt", "other.txt"}, "", "my help.HLX"},
      {{"sub.d/x.y.txt"}, "sub.d", "sub.d/x.HLX"},
      {{"LONGHELPFILE.txt"}, "", "LONGHELP.HLX"},
      {{"noext"}, "", "noext.HLX"},
      // A UTF-8 name loses no part of a character to the cut at 8 bytes.
      {{"日本語ヘルプ.txt"}, "", "日本.HLX"},
      {{"docs/abcdefgé.txt"}, "docs", "docs/abcdefg.HLX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Fresh();
    if (!c.dir.empty()) MakeDir(c.dir);
    Put(c.args[0], small_);
    RunResult run = Qbuild(c.args);
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.out, small_console_);
    EXPECT_EQ(Get(c.compiled), small_golden_);
    std::vector<std::string> want = {
        std::filesystem::path(c.args[0]).filename().string(),
        std::filesystem::path(c.compiled).filename().string()};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Files(c.dir), want);
  }
}

std::string LinesWithoutChapters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "Line " + std::to_string(i) + " of x-ray quiz jazz\r\n";
  return s;
}

// Every failure comes with its message, exit code 1 and the files that the
// run leaves: what was created before the failure stays.
TEST_F(QbuildTest, RealFailuresEndWithTheirMessage) {
  auto size_of = [this](const std::string& name) {
    return std::filesystem::file_size(Path(name));
  };
  const std::string placeholder = Placeholder();
  const std::string kScratchClash = "Error opening s.HLX: it is the scratch file\r\n";
  auto expect_one_empty_file = [&] {
    EXPECT_EQ(Get("s.txt"), small_);
    EXPECT_EQ(Get("s.HLC"), "");
    EXPECT_EQ(Get("s.HLX"), "");
  };

  struct Case {
    const char* what;
    std::function<void()> setup;
    std::vector<std::string> args;
    RunOptions options;
    std::string console;  // after the banner
    std::vector<std::string> files;
    std::function<void()> check = [] {};
  };
  const Case cases[] = {
      {"no argument", [&] { Put("s.txt", small_); }, {}, {}, kUsage, {"s.txt"}},
      {"missing source", [] {}, {"nosuch.txt"}, {},
       "Error opening nosuch.txt\r\n", {}},
      {"directory as source", [&] { MakeDir("d.txt"); }, {"d.txt"}, {},
       "Error opening d.txt\r\n", {"d.txt"}},
      {"unreadable source",
       [&] {
         Put("s.txt", small_);
         ::chmod(Path("s.txt").c_str(), 0);
         OpenToEveryone();
       },
       {"s.txt"}, AsNobody(), "Error opening s.txt\r\n", {"s.txt"}},
      {"source named as its compiled file", [&] { Put("x.HLX", small_); },
       {"x.HLX"}, {}, "Error opening x.HLX: it is the input file\r\n", {"x.HLX"},
       [&] { EXPECT_EQ(Get("x.HLX"), small_); }},
      {"source linked to its compiled file",
       [&] {
         Put("link.HLX", small_);
         Symlink("link.HLX", "link.txt");
       },
       {"link.txt"}, {}, "Error opening link.HLX: it is the input file\r\n",
       {"link.HLX", "link.txt"}, [&] { EXPECT_EQ(Get("link.HLX"), small_); }},
      // A compiled file that is the scratch file is refused once the
      // scratch file is made: both names then stand for one empty file.
      {"compiled file a hard link to the scratch file",
       [&] {
         Put("s.txt", small_);
         Put("s.HLX", small_golden_);
         std::filesystem::create_hard_link(Path("s.HLX"), Path("s.HLC"));
       },
       {"s.txt"}, {}, kScratchClash, {"s.HLC", "s.HLX", "s.txt"}, expect_one_empty_file},
      {"compiled file a symbolic link to the scratch file yet to be made",
       [&] {
         Put("s.txt", small_);
         Symlink("s.HLC", "s.HLX");
       },
       {"s.txt"}, {}, kScratchClash, {"s.HLC", "s.HLX", "s.txt"}, expect_one_empty_file},
      {"scratch file a symbolic link to the compiled file",
       [&] {
         Put("s.txt", small_);
         Put("s.HLX", small_golden_);
         Symlink("s.HLX", "s.HLC");
       },
       {"s.txt"}, {}, kScratchClash, {"s.HLC", "s.HLX", "s.txt"}, expect_one_empty_file},
      {"scratch file a symbolic link to a compiled file yet to be made",
       [&] {
         Put("s.txt", small_);
         Symlink("s.HLX", "s.HLC");
       },
       {"s.txt"}, {}, kScratchClash, {"s.HLC", "s.HLX", "s.txt"}, expect_one_empty_file},
      {"scratch file cannot be created",
       [&] {
         Put("s.txt", small_);
         MakeDir("s.HLC");
       },
       {"s.txt"}, {}, "Error opening s.HLC\r\n", {"s.HLC", "s.txt"}},
      {"compiled file cannot be created",
       [&] {
         Put("s.txt", small_);
         MakeDir("s.HLX");
       },
       {"s.txt"}, {}, "Error opening s.HLX\r\n", {"s.HLC", "s.HLX", "s.txt"},
       [&] { EXPECT_EQ(Get("s.HLC"), ""); }},
      // The scratch file's only write is the flush when it is closed.
      {"scratch file on /dev/full",
       [&] {
         Put("s.txt", small_);
         Symlink("/dev/full", "s.HLC");
       },
       {"s.txt"}, {}, Progress(5) + "Error writing to .HLC\r\n",
       {"s.HLC", "s.HLX", "s.txt"}, [&] { EXPECT_EQ(Get("s.HLX"), ""); }},
      {"compiled file on /dev/full",
       [&] {
         Put("s.txt", small_);
         Symlink("/dev/full", "s.HLX");
       },
       {"s.txt"}, {}, Progress(5) + "Error writing to .HLX\r\n",
       {"s.HLC", "s.HLX", "s.txt"},
       [&] { EXPECT_EQ(Get("s.HLC"), small_golden_.substr(162)); }},
      // A file-size limit cuts a write short at the limit, as a full disk.
      {"file-size limit reached by the line records",
       [&] { Put("s.txt", LinesWithoutChapters(400)); }, {"s.txt"}, WithFileSizeLimit(2000),
       "Error writing to .HLC\r\n", {"s.HLC", "s.HLX", "s.txt"},
       [&] {
         EXPECT_EQ(size_of("s.HLC"), 2000u);
         EXPECT_EQ(Get("s.HLX"), "");
       }},
      {"file-size limit reached while appending the records",
       [&] { Put("s.txt", small_); }, {"s.txt"}, WithFileSizeLimit(100),
       Progress(5) + "Error writing to .HLX\r\n", {"s.HLC", "s.HLX", "s.txt"},
       [&] {
         EXPECT_EQ(Get("s.HLX"), placeholder + small_golden_.substr(27, 73));
         EXPECT_EQ(Get("s.HLC"), small_golden_.substr(162));
       }},
      // 36 entries fill 972 bytes of the data area; the 37th flushes them.
      {"file-size limit reached by the index",
       [&] {
         std::string s;
         for (int i = 0; i < 50; ++i) s += "\fA\r\n";
         Put("s.txt", s);
       },
       {"s.txt"}, WithFileSizeLimit(500), Progress(36) + "Error writing to .HLX\r\n",
       {"s.HLC", "s.HLX", "s.txt"},
       [&] { EXPECT_EQ(size_of("s.HLX"), 500u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    c.setup();
    RunResult run = Qbuild(c.args, c.options);
    if (SkippedUnprivileged(c.options, run, c.what)) continue;
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    EXPECT_EQ(run.out, kQbuildBanner + c.console);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Files(), c.files);
    c.check();
  }
}

// A read that fails after some bytes came, as a bad block inside the range
// read makes Linux do (the shim gives it for real): the failure is reported,
// and the files hold what the flushes before it passed on.
TEST_F(QbuildTest, ReadThatFailsAfterSomeBytesCameIsReported) {
  // 400 lines of 27 bytes: the source takes 12 data areas.
  const std::string long_source = LinesWithoutChapters(400);
  Put("long.txt", long_source);
  ASSERT_EQ(Qbuild({"long.txt"}).exit_code, 0);
  const HelpFile long_file = ParseHelpFile(Get("long.HLX"));
  ASSERT_EQ(long_file.error, "");
  // The records of the lines that end in the first n data areas, as the
  // scratch file's flushes passed them on.
  auto scratch_after = [&](size_t areas) {
    std::vector<std::string> records;
    size_t end = 0;
    for (size_t i = 0; i < long_file.records.size(); ++i) {
      end = long_source.find("\r\n", end) + 2;
      if (end > areas * 980) break;
      records.push_back(static_cast<char>(long_file.records[i].size()) + long_file.records[i]);
    }
    return FlushedAfter(records, records.size(), false);
  };
  const std::string alarm = "\a\a\a***** Wow ****5\r\n";
  struct Case {
    const char* what;
    std::string source;
    std::string file;  // the file whose read fails
    int nth;
    long keep;
    std::string console;  // after the banner
    std::string scratch, compiled;  // what the run leaves
  };
  const Case cases[] = {
      {"the first read of the source", small_, "s.txt", 1, 40, "Error reading input file\r\n", "", ""},
      {"the fifth read of the source", long_source, "s.txt", 5, 500,
       "Error reading input file\r\n", scratch_after(4), ""},
      {"the twelfth read of the source", long_source, "s.txt", 12, 1,
       "Error reading input file\r\n", scratch_after(11), ""},
      // The copy behind the index: the index was flushed before it.
      {"reading the scratch file", small_, "s.HLC", 1, 10,
       Progress(5) + alarm + "Error writing to .HLX\r\n", small_golden_.substr(162),
       Placeholder() + small_golden_.substr(27, 162 - 27)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Put("s.txt", c.source);
    RunResult run = Qbuild({"s.txt"}, WithPartialRead(c.file, c.nth, c.keep));
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    EXPECT_EQ(run.out, kQbuildBanner + c.console);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Files(), (std::vector<std::string>{"s.HLC", "s.HLX", "s.txt"}));
    EXPECT_EQ(Get("s.txt"), c.source);
    EXPECT_EQ(Get("s.HLC"), c.scratch);
    EXPECT_EQ(Get("s.HLX"), c.compiled);
  }
}

}  // namespace
}  // namespace qh::test
