// End-to-end: the real qhelp build, text and source beside the real qbuild
// and qunbuild, on generated sources and on the text files of
// $QH_CORPUS_DIR, and under real faults: a full device, a file-size limit,
// an existing output, the input as output, text that does not convert.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/corpus_files.h"
#include "tests/e2e_support.h"
#include "tests/source_kinds.h"

namespace qh::test {
namespace {

class EditEndToEnd : public E2eTest {
 protected:
  // src.txt through qbuild and qhelp build --bytes (and qhelp build, for a
  // DOS help source), then src.HLX through qunbuild and through qhelp text
  // and qhelp source: the same bytes both ways.
  void ExpectBothWaysAlike(const std::string& source, const std::string& what) {
    Fresh();
    Put("src.txt", source);
    const RunResult qbuild = Qbuild({"src.txt"});
    const RunResult build = Qhelp({"build", "--bytes", "-o", "q.HLX", "src.txt"});
    ASSERT_EQ(qbuild.exit_code == 0 ? 0 : 1, build.exit_code) << what << ": " << build.err;
    const bool dos = IsDosHelpSource(source);
    const RunResult plain = Qhelp({"build", "-o", "p.HLX", "src.txt"});
    if (dos) {
      EXPECT_EQ(plain.exit_code, build.exit_code) << what;
      EXPECT_EQ(plain.err.find("read as"), std::string::npos) << what;
    } else {
      EXPECT_EQ(plain.err.rfind("qhelp build: src.txt: read as UTF-8 text", 0), 0u) << what;
    }
    if (qbuild.exit_code != 0) {
      EXPECT_FALSE(Exists("q.HLX")) << what;
      return;
    }
    const std::string compiled = Get("src.HLX");
    ASSERT_TRUE(Get("q.HLX") == compiled) << what << ": qhelp build --bytes differs from qbuild";
    if (dos) {
      ASSERT_TRUE(Get("p.HLX") == compiled) << what << ": qhelp build differs from qbuild";
    }
    ASSERT_EQ(Qunbuild({"src.HLX", "src.HLP"}).exit_code, 0) << what;
    const RunResult text = Qhelp({"text", "src.HLX"});
    ASSERT_EQ(text.exit_code, 0) << what << ": " << text.err;
    RunOptions fed;
    fed.stdin_bytes = text.out;
    const RunResult back = Qhelp({"source", "-"}, fed);
    ASSERT_EQ(back.exit_code, 0) << what << ": " << back.err;
    EXPECT_TRUE(back.out == Get("src.HLP")) << what << ": text | source differs from qunbuild";
  }
};

// Every file of the corpus, as a help source.
TEST_F(EditEndToEnd, CorpusCompilesAndComesBackAsQbuildAndQunbuildDoIt) {
  int files = 0;
  for (const std::filesystem::path& path : test::CorpusFiles()) {
    ++files;
    ExpectBothWaysAlike(ReadFile(path.string()).value_or(""),
                        path.filename().string());
  }
  EXPECT_GT(files, 0);
}

// Large generated sources, past the 256 KiB blocks of build as past the
// 980-byte reads of qbuild: CR, LF and Ctrl-Z at random places, long
// lines, runs and every byte value.
TEST_F(EditEndToEnd, GeneratedSourcesCompileAndComeBackAlike) {
  std::mt19937 random(1010);
  for (int round = 0; round < 4; ++round) {
    std::string s;
    while (s.size() < 700000) {
      const unsigned kind = random() % 10;
      if (kind == 0) s += "\fChapter" + std::to_string(random() % 3000) + " title\r\n";
      else if (kind == 1) s += std::string(random() % 600, static_cast<char>(random() % 256));
      else if (kind == 2) s += "\r";
      else if (kind == 3) s += "\n";
      else if (kind == 4) s += "\x1A";
      else s += "Some text \xBA with \xC4\xC4 box lines and CAPITALS\r\n";
    }
    ExpectBothWaysAlike(s, "round " + std::to_string(round));
  }
}

// What man qhelp promises of a source: every line ended by CR LF, of at
// most 253 characters and no other CR, and no Ctrl-Z at its end, comes back
// byte for byte; each of these four things breaks it.
TEST_F(EditEndToEnd, ASourceOfShortCrLfLinesComesBackByteForByte) {
  std::string lines;
  for (size_t n = 0; n <= 253; ++n) {
    std::string line;
    for (size_t k = 0; k < n; ++k) {
      const char c = static_cast<char>((n * 7 + k * 13) % 256);
      line += c == '\r' ? 'r' : c;  // a bare LF or a Ctrl-Z inside a line stays
    }
    lines += (n % 50 == 0 ? "\f" : "") + line + "\r\n";
  }
  struct Case {
    const char* what;
    std::string source;
    bool back;
  };
  const Case cases[] = {
      {"lines of 0 to 253 characters", lines, true},
      {"a line of 254", lines + std::string(254, 'x') + "\r\n", false},
      {"a lone CR", lines + "a\rb\r\n", false},
      {"a Ctrl-Z at the end", lines + "\x1A", false},
      {"no line end at the end", lines + "last", false},
  };
  for (const Case& c : cases) {
    Fresh();
    Put("src.txt", c.source);
    ASSERT_EQ(Qbuild({"src.txt"}).exit_code, 0) << c.what;
    ASSERT_EQ(Qunbuild({"src.HLX", "src.HLP"}).exit_code, 0) << c.what;
    EXPECT_EQ(Get("src.HLP") == c.source, c.back) << c.what;
    ASSERT_EQ(Qhelp({"build", "--bytes", "-o", "q.HLX", "src.txt"}).exit_code, 0) << c.what;
    ASSERT_EQ(Qhelp({"text", "-o", "q.utf8", "q.HLX"}).exit_code, 0) << c.what;
    const RunResult back = Qhelp({"source", "q.utf8"});
    ASSERT_EQ(back.exit_code, 0) << c.what << ": " << back.err;
    EXPECT_EQ(back.out == c.source, c.back) << c.what;
  }
}

TEST_F(EditEndToEnd, ExistingOutputsAndTheInputAreNotReplaced) {
  Put("a.txt", "\fA\r\ntext\r\n");
  Put("a.HLX", "old");
  RunResult run = Qhelp({"build", "a.txt"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "qhelp build: a.HLX: exists; --force replaces it\n");
  EXPECT_EQ(Get("a.HLX"), "old");
  run = Qhelp({"build", "-f", "a.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(Get("a.HLX"), "old");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"build", "-f", "-o", "a.txt", "a.txt"},
        {"source", "-f", "-o", "a.txt", "a.txt"},
        {"text", "-f", "-o", "a.HLX", "a.HLX"}}) {
    run = Qhelp(args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_NE(run.err.find(": is the input file; name another output with -o\n"),
              std::string::npos) << run.err;
  }
  // A link to the input is the input.
  ASSERT_EQ(link(Path("a.txt").c_str(), Path("b.txt").c_str()), 0);
  EXPECT_EQ(Qhelp({"build", "-f", "-o", "b.txt", "a.txt"}).exit_code, 2);
  EXPECT_EQ(Get("a.txt"), "\fA\r\ntext\r\n");
  // A device is written through a redirection, never replaced.
  run = Qhelp({"build", "-f", "-o", "/dev/null", "a.txt"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("/dev/null: is not a regular file"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // Nor is a symbolic link, /dev/stdout among them.
  Symlink("elsewhere.HLX", "link.HLX");
  for (const char* link : {"link.HLX", "/dev/stdout"}) {
    run = Qhelp({"text", "-f", "-o", link, "a.HLX"});
    EXPECT_EQ(run.exit_code, 2) << link;
    EXPECT_NE(run.err.find(std::string(link) + ": is a symbolic link; name the file it points to"),
              std::string::npos) << run.err;
  }
  ASSERT_EQ(lstat("/dev/stdout", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.HLX", "a.txt", "b.txt", "link.HLX"}));
}

std::string BigSource() {
  std::string s;
  for (int c = 0; c < 200; ++c) {
    s += "\fChapter" + std::to_string(c) + "\r\n";
    for (int l = 0; l < 100; ++l) s += "Line " + std::to_string(l) + " of text, \xC4\xC4 boxed\r\n";
  }
  return s;
}

// A full device and a file-size limit: each command fails with the
// system's reason, leaves no part-written or scratch file, and leaves an
// old output as it was.
TEST_F(EditEndToEnd, FullDisksLeaveNoPartFileAndTheOldFileUntouched) {
  Put("big.txt", BigSource());
  ASSERT_EQ(Qbuild({"big.txt"}).exit_code, 0);
  ASSERT_EQ(Qhelp({"text", "-o", "big.utf8", "big.HLX"}).exit_code, 0);
  const std::vector<std::string> inputs = {"big.HLX", "big.txt", "big.utf8"};
  struct Case {
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {{"build", "-f", "-o", "out", "big.txt"}},
      {{"text", "-f", "-o", "out", "big.HLX"}},
      {{"source", "-f", "-o", "out", "big.utf8"}},
  };
  for (const Case& c : cases) {
    for (uint64_t limit : {uint64_t{0}, uint64_t{1000}, uint64_t{300000}}) {
      Put("out", "old");
      RunOptions limited;
      limited.file_size_limit = limit;
      const RunResult run = Qhelp(c.args, limited);
      const std::string what = c.args[0] + " under a limit of " + std::to_string(limit);
      EXPECT_EQ(run.exit_code, 2) << what << ": " << run.err;
      EXPECT_NE(run.err.find("File too large"), std::string::npos) << what << ": " << run.err;
      EXPECT_EQ(Get("out"), "old") << what;
      std::vector<std::string> left = inputs;
      left.push_back("out");
      std::sort(left.begin(), left.end());
      EXPECT_EQ(Files(), left) << what;
    }
    // Standard output on a full device.
    std::vector<std::string> to_stdout = c.args;
    to_stdout[3] = "-";
    RunOptions full_device;
    full_device.out = Stdout::kDevFull;
    const RunResult full = Qhelp(to_stdout, full_device);
    EXPECT_EQ(full.exit_code, 2) << c.args[0];
    EXPECT_NE(full.err.find("qhelp: cannot write the results: No space left on device\n"),
              std::string::npos) << c.args[0] << ": " << full.err;
  }
}

TEST_F(EditEndToEnd, TextThatDoesNotConvertIsReportedAndNothingIsWritten) {
  Put("readme.md", "# Title\nan em dash \xE2\x80\x94 here\nand \xC3\x28 broken\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"source", "-o", "out.txt", "readme.md"},
        {"build", "--utf8", "-o", "out.txt", "readme.md"}}) {
    const RunResult run = Qhelp(args);
    EXPECT_EQ(run.exit_code, 1) << args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("readme.md:2:12: U+2014 \"\xE2\x80\x94\" EM DASH has no code page 437 "
                           "form (--translit writes \"-\")\nreadme.md:3:5: invalid UTF-8 (0xC3)\n"),
              std::string::npos) << run.err;
    EXPECT_NE(run.err.find("readme.md: 2 errors in the text"), std::string::npos) << run.err;
    EXPECT_EQ(Files(), std::vector<std::string>{"readme.md"}) << args[0];
  }
}

// A Markdown file becomes a help file in one command, its headings the
// chapters.
TEST_F(EditEndToEnd, AReadmeBecomesAHelpFileInOneCommand) {
  Put("README.md", "# Tools\nThe \xE2\x80\x9C" "tools\xE2\x80\x9D \xE2\x80\x94 a list.\n\n"
                   "## Install\nmake \xE2\x80\xA6\n## Use\nqhelp view\n");
  RunResult run =
      Qhelp({"build", "--translit", "--chapter-at", "^#+ (.*)", "-v", "README.md"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("4 characters transliterated, 3 chapter lines made -> README.HLX"),
            std::string::npos) << run.err;
  run = Qhelp({"show", "README.HLX", "Install"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Install\nmake ...\n");
  run = Qhelp({"text", "README.HLX"});
  EXPECT_EQ(run.out, "\fTools\nThe \"tools\" - a list.\n\n\fInstall\nmake ...\n\fUse\nqhelp view\n");
  EXPECT_EQ(Qhelp({"verify", "README.HLX"}).exit_code, 0);
}

}  // namespace
}  // namespace qh::test
