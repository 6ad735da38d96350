// End-to-end: the real qhelp reading files that the real qbuild wrote, as a
// user meets it: damaged chapters, each rule of the chapter lookup, grep
// over real text files, several files, standard input from a pipe and the
// pager in a real terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/corpus_files.h"
#include "tests/e2e_support.h"

namespace qh::test {
namespace {

class ReadingEndToEnd : public E2eTest {
 protected:
  void SetUp() override {
    Put("tools.txt", ReadFile(kExamplesDir + "/tools.txt").value_or(""));
    ASSERT_EQ(Qbuild({"tools.txt"}).exit_code, 0);
    compiled_ = Get("tools.HLX");
  }

  // qhelp with input on standard input through a pipe.
  RunResult QhelpFed(const std::vector<std::string>& args, std::string input) {
    RunOptions options;
    options.stdin_bytes = std::move(input);
    return Qhelp(args, options);
  }

  std::string compiled_;
};

uint32_t Get32(const std::string& f, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(f[at + i])) << (8 * i);
  return v;
}

TEST_F(ReadingEndToEnd, DamagedChapterIsShownMarkedAndExitsOne) {
  // One flipped nibble in the third line of chapter 3 ("qunbuild"): table
  // number 15, which verify reports and qunbuild decodes as an empty line.
  std::string bad = compiled_;
  size_t at = Get32(bad, 0 + 21) + Get32(bad, 81 + 21);
  for (int skip = 0; skip < 2; ++skip) at += 1 + static_cast<uint8_t>(bad[at]);
  bad[at + 1] = static_cast<char>(bad[at + 1] | 0x0F);
  Put("flip.HLX", bad);

  const RunResult verify = Qhelp({"verify", "flip.HLX"});
  EXPECT_EQ(verify.exit_code, 1);
  EXPECT_NE(verify.out.find("flip.HLX: byte " + std::to_string(at) + ": line record "),
            std::string::npos) << verify.out;

  const RunResult show = Qhelp({"show", "--raw", "flip.HLX", "qunbuild"});
  EXPECT_EQ(show.exit_code, 1);
  EXPECT_EQ(show.err, "qhelp: flip.HLX: byte " + std::to_string(at) +
                          ": line 3 of chapter #3: table number 15 (the packer writes 0 to 11)\n");
  // The lines are what qunbuild writes for them.
  ASSERT_EQ(Qunbuild({"flip.HLX", "flip.txt"}).exit_code, 0);
  const std::string text = Get("flip.txt");
  const size_t from = text.find("\fqunbuild");
  EXPECT_EQ(show.out, text.substr(from, text.find("\fFormat") - from));
  // The chapters around it are whole.
  EXPECT_EQ(Qhelp({"show", "flip.HLX", "qbuild"}).exit_code, 0);
}

TEST_F(ReadingEndToEnd, EachLookupRule) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string first_line;  // of standard output
    std::string message;     // standard error, whole
  };
  const Case cases[] = {
      {{"show", "tools.HLX", "Format"}, 0, "Format The compiled help file", ""},
      {{"show", "tools.HLX", "format"}, 0, "Format The compiled help file", ""},
      {{"show", "tools.HLX", "For"}, 0, "Format The compiled help file", ""},
      {{"show", "tools.HLX", "QUN"}, 0, "qunbuild Decompiling", ""},
      {{"show", "tools.HLX", "#4"}, 0, "Format The compiled help file", ""},
      {{"show", "tools.HLX", "4"}, 0, "Format The compiled help file", ""},
      {{"show", "tools.HLX", "#0"}, 0, "Help for the help tools", ""},
      {{"show", "--front", "tools.HLX"}, 0, "Help for the help tools", ""},
      {{"show", "tools.HLX", "q"}, 1, "",
       "qhelp: tools.HLX: \"q\" begins 2 chapter names: qbuild (#2) and qunbuild (#3); type "
       "more of the name\n"},
      {{"show", "tools.HLX", "Limts"}, 1, "",
       "qhelp: tools.HLX: no chapter \"Limts\"; did you mean Limits (#5)?\n"},
      {{"show", "tools.HLX", "#9"}, 1, "",
       "qhelp: tools.HLX: no chapter \"#9\" (5 chapters; qhelp list shows them)\n"},
  };
  for (const Case& c : cases) {
    const RunResult run = Qhelp(c.args);
    EXPECT_EQ(run.exit_code, c.code) << c.args.back();
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')).substr(0, c.first_line.size()),
              c.first_line) << c.args.back();
    EXPECT_EQ(run.err, c.message) << c.args.back();
  }
  // A file without chapters shows all its lines.
  Put("plain.txt", "one\r\ntwo\r\n");
  ASSERT_EQ(Qbuild({"plain.txt"}).exit_code, 0);
  const RunResult plain = Qhelp({"show", "plain.HLX"});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.out, "one\ntwo\n");
}

TEST_F(ReadingEndToEnd, SeveralFilesAndStandardInputFromAPipe) {
  Put("cut.HLX", compiled_.substr(0, compiled_.size() - 3));
  const RunResult verify = QhelpFed({"verify", "tools.HLX", "-", "cut.HLX"}, compiled_);
  EXPECT_EQ(verify.exit_code, 1);
  EXPECT_NE(verify.out.find("tools.HLX: sound: 5 chapters, 65 line records\n"
                            "(standard input): sound: 5 chapters, 65 line records\n"
                            "cut.HLX: byte "),
            std::string::npos) << verify.out;
  EXPECT_NE(verify.out.find("cut.HLX: damaged: "), std::string::npos);

  const RunResult named = Qhelp({"list", "tools.HLX"});
  const RunResult piped = QhelpFed({"list", "-"}, compiled_);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out, "file          (standard input)" + named.out.substr(named.out.find('\n')));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", "-", "Limits"}, {"grep", "-n", "qbuild", "-"},
        {"check", "-"}}) {
    const std::string input = args[0] == "check" ? Get("tools.txt") : compiled_;
    const RunResult run = QhelpFed(args, input);
    EXPECT_EQ(run.exit_code, 0) << args[0] << ": " << run.err;
    EXPECT_EQ(run.err.find("Illegal seek"), std::string::npos);
    EXPECT_GT(run.out.size(), 20u) << args[0];
  }
  // A file on standard input is read where it lies.
  const RunResult redirected = Run("/bin/sh", {"-c", "'" + kQhelp + "' list - < tools.HLX"});
  EXPECT_EQ(redirected.out, piped.out);
  // A pipe that brings no help file.
  const RunResult empty = QhelpFed({"list", "-"}, "");
  EXPECT_EQ(empty.exit_code, 1);
  EXPECT_EQ(empty.err, "qhelp: (standard input): not a compiled help file: 0 bytes, shorter "
                       "than its header entry (27 bytes) (qhelp verify tells more)\n");
}

// grep over real text files compiled by qbuild, held to a plain scan of
// each source: every line that holds the string, in its chapter, with its
// number.
TEST_F(ReadingEndToEnd, GrepFindsWhatAScanOfTheSourceFinds) {
  int files = 0;
  for (const std::filesystem::path& path : test::CorpusFiles()) {
    const std::string source = ReadFile(path.string()).value_or("");
    // qbuild reads CR LF lines; the files with LF line ends are one long line to it.
    if (source.find("\r\n") == std::string::npos) continue;
    ++files;
    Put("c.txt", source);
    ASSERT_EQ(Qbuild({"c.txt"}).exit_code, 0) << path;
    for (const std::string pattern : {"the", "Error", "MS-DOS", "no such string here"}) {
      // The lines as qbuild makes them: CR LF ends a line, a longer one is
      // cut every 254 characters, and a chapter line names its chapter.
      std::string expected;
      std::vector<std::string> names;
      std::string label = "#0";
      size_t number = 0;
      size_t begin = 0;
      while (begin < source.size()) {
        size_t end = source.find("\r\n", begin);
        if (end == std::string::npos) end = source.size();
        if (end == source.size() && end > begin && source[end - 1] == '\x1A') --end;
        for (size_t piece = begin; piece < end || piece == begin; piece += 254) {
          const std::string line = source.substr(piece, std::min<size_t>(254, end - piece));
          if (!line.empty() && line[0] == '\f') {
            std::string name = line.substr(1, line.find(' ') - 1).substr(0, 20);
            const bool first = std::find(names.begin(), names.end(), name) == names.end();
            names.push_back(name);
            label = first && !name.empty() ? name : "#" + std::to_string(names.size());
            number = 0;
          }
          ++number;
          // A chapter line is searched and shown without its form feed.
          const std::string shown = !line.empty() && line[0] == '\f' ? line.substr(1) : line;
          if (shown.find(pattern) != std::string::npos) {
            bool ascii = true;
            for (unsigned char c : shown) ascii &= c >= 0x20 && c < 0x7F;
            expected += "c.HLX:" + label + ":" + std::to_string(number) + ": " +
                        (ascii ? shown : std::string("(not ASCII)")) + "\n";
          }
          if (end - piece <= 254) break;
        }
        begin = end + 2;
      }
      const RunResult grep = Qhelp({"grep", "-F", "-n", pattern, "c.HLX"});
      EXPECT_EQ(grep.exit_code, expected.empty() ? 1 : 0) << path << " " << pattern;
      // Lines that are not plain ASCII are compared by their place only.
      std::string got;
      size_t at = 0;
      while (at < grep.out.size()) {
        const size_t end = grep.out.find('\n', at);
        std::string line = grep.out.substr(at, end - at);
        at = end + 1;
        const size_t text = line.find(": ") + 2;
        bool ascii = true;
        for (unsigned char c : line.substr(text)) ascii &= c >= 0x20 && c < 0x7F;
        got += (ascii ? line : line.substr(0, text) + "(not ASCII)") + "\n";
      }
      EXPECT_EQ(got, expected) << path << " " << pattern;
    }
  }
  EXPECT_GE(files, 3);
}

// qhelp grep against GNU grep over the same lines: qhelp text's output with
// each chapter line's form feed taken off, as qhelp grep matches and shows
// the lines. qhelp's lines are compared without their CHAPTER label;
// context, which qhelp keeps within a chapter, against GNU grep over each
// chapter's lines on their own, joined by "--"; -m with context only over a
// file without chapters, where the two are the same.
TEST_F(ReadingEndToEnd, GrepGivesWhatGnuGrepGives) {
  const std::string rfc = ReadFile(kTestdataDir + "/corpus/rfc757.txt").value_or("");
  ASSERT_FALSE(rfc.empty());
  Put("rfc.txt", rfc);
  Put("front.txt", rfc.substr(0, rfc.find('\f')));  // the lines before its first chapter
  for (const char* source : {"rfc.txt", "front.txt"}) ASSERT_EQ(Qbuild({source}).exit_code, 0);
  struct Split {
    std::string name;
    std::vector<std::string> sections;  // the text file of each section
  };
  std::vector<Split> files;
  for (const std::string name : {"rfc", "front", "tools"}) {
    const RunResult text = Qhelp({"text", name + ".HLX"});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    std::vector<std::string> sections(1);
    std::string whole;
    size_t at = 0;
    while (at < text.out.size()) {
      const size_t end = text.out.find('\n', at) + 1;
      std::string line = text.out.substr(at, end - at);
      at = end;
      if (line[0] == '\f') {
        line.erase(0, 1);
        sections.emplace_back();
      }
      sections.back() += line;
      whole += line;
    }
    Split split{name, {}};
    Put(name + ".all", whole);
    for (size_t k = 0; k < sections.size(); ++k) {
      Put(name + "." + std::to_string(k), sections[k]);
      split.sections.push_back(name + "." + std::to_string(k));
    }
    files.push_back(split);
  }
  const auto gnu = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"LC_ALL=C.UTF-8", "grep"});
    return Run("/usr/bin/env", args);
  };
  const struct {
    std::vector<std::string> options;
    std::string pattern;
  } cases[] = {
      {{}, "Names"},
      {{"-i"}, "names"},
      {{"-w"}, "the"},
      {{"-x"}, "Names and Addresses +Page [0-9]+"},
      {{"-x", "-F"}, ""},
      {{"-v"}, "e"},
      {{"-c"}, "the"},
      {{"-c", "-v"}, "the"},
      {{"-c", "-w", "-i"}, "message"},
      {{"-n"}, "ARPA"},
      {{"-m", "3"}, "the"},
      {{"-m", "2", "-v", "-n"}, "e"},
      {{"-F"}, "(RFC"},
      {{"-F", "-w", "-i"}, "MESSAGE"},
      {{"-A", "2"}, "^Names"},
      {{"-B", "1", "-n"}, "Page [0-9]+$"},
      {{"-C", "1"}, "message system"},
      {{"-A", "1", "-B", "2", "-n"}, "ARPA"},
      {{"-v", "-C", "1", "-n"}, "[a-z]"},
      {{"-A", "3", "-m", "2"}, "host"},
      {{"-l"}, "Names"},
      {{"-L"}, "Names"},
      {{"-q"}, "Names"},
      {{"-q"}, "no such text"},
      {{"-c"}, "no such text"},
      {{}, "\xE2\x94\x80+"},  // the drawings of code page 437, as the screen shows them
      {{"-c", "-n"}, "\xE2\x95\x90{3}\xE2\x95\x97"},
      {{"--color=always"}, "the|and"},
      {{"--color=always", "-i", "-w"}, "names?"},
      {{"--color=always", "-v", "-A", "1"}, "e"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string>& options = c.options;
    const std::string& pattern = c.pattern;
    const bool fixed = std::find(options.begin(), options.end(), "-F") != options.end();
    const bool context = std::find_if(options.begin(), options.end(), [](const std::string& o) {
                           return o == "-A" || o == "-B" || o == "-C";
                         }) != options.end();
    const bool limit = std::find(options.begin(), options.end(), "-m") != options.end();
    const bool names = options.size() == 1 && (options[0] == "-l" || options[0] == "-L");
    const bool colour = !options.empty() && options[0] == "--color=always";
    const bool counted = std::find(options.begin(), options.end(), "-c") != options.end();
    // Line numbers count within a chapter.
    const bool numbers =
        !counted && std::find(options.begin(), options.end(), "-n") != options.end();
    std::string what;
    for (const std::string& o : options) what += o + " ";
    what += "'" + pattern + "'";
    for (const Split& f : files) {
      // -m counts per file: with context or numbers only over one without chapters.
      if ((context || numbers) && limit && f.sections.size() > 1) continue;
      std::vector<std::string> args{"grep", "-h"};
      args.insert(args.end(), options.begin(), options.end());
      args.insert(args.end(), {pattern, f.name + ".HLX"});
      const RunResult ours = Qhelp(args);
      std::vector<std::string> gnu_args = options;
      if (!fixed) gnu_args.push_back("-P");
      gnu_args.push_back("--");
      gnu_args.push_back(pattern);
      // Context and line numbers count within a chapter: GNU grep runs over
      // each chapter on its own then.
      const std::string separator = colour ? "\x1b[36m\x1b[K--\x1b[m\x1b[K" : "--";
      RunResult theirs;
      if (!context && !numbers) {
        gnu_args.push_back(Path(f.name + ".all"));
        theirs = gnu(gnu_args);
      } else {
        theirs.exit_code = 1;
        for (const std::string& section : f.sections) {
          std::vector<std::string> one = gnu_args;
          one.push_back(Path(section));
          const RunResult part = gnu(one);
          if (part.exit_code == 0) theirs.exit_code = 0;
          if (context && !theirs.out.empty() && !part.out.empty()) theirs.out += separator + "\n";
          theirs.out += part.out;
        }
      }
      EXPECT_EQ(ours.exit_code, theirs.exit_code) << f.name << ": " << what << ours.err;
      if (names) {
        EXPECT_EQ(ours.out.empty(), theirs.out.empty()) << f.name << ": " << what;
        continue;
      }
      // qhelp's lines in GNU grep's form: without the label, the line
      // number (within the chapter) kept.
      std::string got;
      size_t at = 0;
      while (at < ours.out.size()) {
        const size_t end = ours.out.find('\n', at);
        const std::string line = ours.out.substr(at, end - at);
        at = end + 1;
        if (line == separator || counted) {
          got += line + "\n";
          continue;
        }
        if (colour) {
          got += line.substr(line.find("\x1b[m\x1b[K ") + 7) + "\n";
          continue;
        }
        const size_t space = line.find(' ');
        const std::string prefix = line.substr(0, space);
        std::string number;
        if (numbers) {
          size_t digits = prefix.size() - 1;
          while (digits > 0 && std::isdigit(static_cast<unsigned char>(prefix[digits - 1])))
            --digits;
          number = prefix.substr(digits);
        }
        got += number + line.substr(space + 1) + "\n";
      }
      EXPECT_EQ(got, theirs.out) << f.name << ": " << what;
    }
  }
}

// The pager as a person meets it, in a real terminal (tmux).
class PagerInATerminal : public ReadingEndToEnd {
 protected:
  void SetUp() override {
    ReadingEndToEnd::SetUp();
    ASSERT_EQ(RunProgram("/bin/sh", {"-c", "command -v tmux && command -v less"}).exit_code, 0)
        << "tmux or less is not installed (scripts/install_test_tools.sh installs them)";
    std::string big = "\fBig\r\n";
    for (int i = 1; i <= 100; ++i) big += "line " + std::to_string(i) + " of the big chapter\r\n";
    Put("big.txt", big);
    ASSERT_EQ(Qbuild({"big.txt"}).exit_code, 0);
  }
  void TearDown() override {
    Stop();
    ReadingEndToEnd::TearDown();
  }

  // Ends the terminal of the last Start.
  void Stop() {
    if (!socket_.empty()) Tmux({"kill-server"});
    socket_.clear();
  }

  RunResult Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"-L", socket_});
    return RunProgram("/usr/bin/env", [&] {
      std::vector<std::string> all{"tmux"};
      all.insert(all.end(), args.begin(), args.end());
      return all;
    }());
  }

  // Runs command in a fresh 80 x 24 terminal, the environment settings
  // first.
  void Start(const std::string& command) {
    Stop();
    // A server of its own each time: one that was just told to end may
    // still hold its socket.
    socket_ = "qhelp-pager-" + std::to_string(getpid()) + "-" + std::to_string(++starts_);
    const std::string shell = "cd '" + dir_ + "' && " + command + "; echo \"exit=$?\"; sleep 60";
    ASSERT_EQ(Tmux({"new-session", "-d", "-x", "80", "-y", "24", "/bin/sh", "-c", shell}).exit_code,
              0);
  }

  // The screen, once it shows text (10 seconds at most).
  std::string ScreenWith(const std::string& text) {
    std::string screen;
    for (int i = 0; i < 100; ++i) {
      screen = Tmux({"capture-pane", "-p"}).out;
      if (screen.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return screen;
  }

  std::string socket_;
  int starts_ = 0;
};

TEST_F(PagerInATerminal, LessShowsALongChapterAScreenAtATime) {
  Start("env -u PAGER -u LESS '" + kQhelp + "' show big.HLX Big");
  std::string screen = ScreenWith("line 22 ");
  EXPECT_NE(screen.find("line 1 of the big chapter"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("line 40 "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("exit="), std::string::npos) << screen;
  Tmux({"send-keys", "G"});
  screen = ScreenWith("line 100 ");
  EXPECT_NE(screen.find("line 100 of the big chapter"), std::string::npos) << screen;
  Tmux({"send-keys", "q"});
  screen = ScreenWith("exit=");
  EXPECT_NE(screen.find("exit=0"), std::string::npos) << screen;
}

TEST_F(PagerInATerminal, PagerFromTheEnvironmentAndNoPager) {
  Start("PAGER='sed s/^/paged:/' '" + kQhelp + "' show tools.HLX Limits");
  std::string screen = ScreenWith("exit=");
  EXPECT_NE(screen.find("paged:Limits"), std::string::npos) << screen;
  EXPECT_NE(screen.find("exit=0"), std::string::npos) << screen;

  Start("PAGER='sed s/^/paged:/' '" + kQhelp + "' show --no-pager tools.HLX Limits");
  screen = ScreenWith("exit=");
  EXPECT_EQ(screen.find("paged:"), std::string::npos) << screen;
  // The chapter line is a heading: bold, without its form feed.
  screen = Tmux({"capture-pane", "-p", "-e"}).out;
  EXPECT_NE(screen.find("\x1b[1mLimits"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("\xE2\x99\x80"), std::string::npos) << screen;

  // A pager that cannot be run is told of, since the text went nowhere.
  Start("PAGER=no-such-pager-anywhere '" + kQhelp + "' show tools.HLX Limits");
  screen = ScreenWith("exit=");
  EXPECT_NE(screen.find("qhelp: the pager \"no-such-pager-anywhere\" could not be run"),
            std::string::npos) << screen;
  EXPECT_NE(screen.find("exit=2"), std::string::npos) << screen;
}

}  // namespace
}  // namespace qh::test
