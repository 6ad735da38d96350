// End-to-end: the real qhelp at the edges of the system, where Linux gives
// the faults for real: standard input of every kind (a file, a pipe, a
// FIFO whose writer has finished, a socket, /dev/null), a closed or full
// standard output, an input renamed over while it is read, an output that
// holds or is its input, replaced files' modes, a pattern too complex for
// PCRE2, and Markdown pages rendered by a real CommonMark renderer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fault/hostile_files.h"
#include "tests/e2e_support.h"

namespace qh::test {
namespace {

const std::string kSample = kExamplesDir + "/tools.txt";

class EdgesEndToEnd : public E2eTest {
 protected:
  void SetUp() override {
    Put("tools.txt", ReadFile(kSample).value_or(""));
    ASSERT_EQ(Qbuild({"tools.txt"}).exit_code, 0);
    compiled_ = Get("tools.HLX");
  }

  // The files of a folder of the test's directory and their bytes.
  std::map<std::string, std::string> Pages(const std::string& folder) {
    std::map<std::string, std::string> pages;
    for (const std::string& name : Files(folder)) pages[name] = Get(folder + "/" + name);
    return pages;
  }

  mode_t Mode(const std::string& name) const {
    struct stat st;
    return ::stat(Path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  std::string compiled_;
};

// ---- standard input ----

// A descriptor to give a child as standard input, closed at the end.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A FIFO whose writer wrote bytes and has gone: its reader has them all,
// and no writer will come.
void FinishedFifo(const std::string& path, const std::string& bytes, Descriptor* reader) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  reader->fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader->fd, 0);
  const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(writer);
  ::fcntl(reader->fd, F_SETFL, 0);
}

// One end of a socket pair, the other end having sent bytes and shut.
void SentSocket(const std::string& bytes, Descriptor* reader) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  ASSERT_EQ(::write(ends[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::shutdown(ends[0], SHUT_WR);
  ::close(ends[0]);
  reader->fd = ends[1];
}

std::string AsStandardInput(std::string text, const std::string& name) {
  for (size_t at; (at = text.find(name)) != std::string::npos;)
    text.replace(at, name.size(), "(standard input)");
  return text;
}

TEST_F(EdgesEndToEnd, StandardInputOfEveryKindIsReadFromDescriptorZero) {
  const RunResult listed = Qhelp({"list", "tools.HLX"});
  ASSERT_EQ(listed.exit_code, 0);
  const std::string text = Qunbuild({"tools.HLX", "tools.out"}).exit_code == 0 ? Get("tools.out") : "";
  // "moved": a file whose descriptor stands past a first line, as after a
  // `read` of the shell: what follows is the input, read twice by build
  // (once to tell how to read it) from there.
  const std::vector<std::string> kinds = {"file", "moved", "pipe", "fifo", "socket"};
  for (const std::string& kind : kinds) {
    // The compiled file, read where it lies or held; the source of one,
    // read as it comes.
    for (const std::string& what : {std::string("list"), std::string("build")}) {
      SCOPED_TRACE(kind + " " + what);
      const std::string bytes = what == "list" ? compiled_ : text;
      const std::string skipped = kind == "moved" ? "a line the shell read\n" : "";
      Put("input", skipped + bytes);
      Descriptor input;
      RunOptions options;
      if (kind == "file" || kind == "moved") {
        input.fd = ::open(Path("input").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::lseek(input.fd, static_cast<off_t>(skipped.size()), SEEK_SET),
                  static_cast<off_t>(skipped.size()));
      } else if (kind == "pipe") {
        options.stdin_bytes = bytes;
      } else if (kind == "fifo") {
        ::unlink(Path("fifo").c_str());
        FinishedFifo(Path("fifo"), bytes, &input);
      } else {
        SentSocket(bytes, &input);
      }
      options.stdin_fd = input.fd;
      if (what == "list") {
        const RunResult run = Qhelp({"list", "-"}, options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 0) << Describe(run) << run.err;
        EXPECT_EQ(run.out, AsStandardInput(listed.out, "tools.HLX"));
        EXPECT_EQ(run.err, "");
      } else {
        const RunResult run = Qhelp({"build", "-f", "-o", "built.HLX", "-"}, options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 0) << Describe(run) << run.err;
        EXPECT_EQ(Get("built.HLX"), compiled_);
      }
    }
  }
  // /dev/null: nothing at all; closed: said so.
  RunResult run = Qhelp({"list", "-"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "qhelp: (standard input): not a compiled help file: 0 bytes, shorter than "
                     "its header entry (27 bytes) (qhelp verify tells more)\n");
  RunOptions closed;
  closed.close_stdin = true;
  run = Qhelp({"list", "-"}, closed);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "qhelp: (standard input): cannot open: standard input is closed\n");
}

// ---- results that cannot be written ----

TEST_F(EdgesEndToEnd, ResultsThatCannotBeWrittenFailTheRun) {
  const std::vector<std::vector<std::string>> commands = {
      {"text", "tools.HLX"}, {"list", "tools.HLX"}, {"grep", "qbuild", "tools.HLX"},
      {"show", "tools.HLX", "qbuild"}, {"build", "-o", "-", "tools.txt"}, {"verify", "tools.HLX"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    RunOptions closed;
    closed.out = Stdout::kClosed;
    RunResult run = Qhelp(args, closed);
    EXPECT_EQ(run.exit_code, 2) << Describe(run);
    EXPECT_EQ(run.err, "qhelp: cannot write the results: Bad file descriptor\n");
    RunOptions full;
    full.out = Stdout::kDevFull;
    run = Qhelp(args, full);
    EXPECT_EQ(run.exit_code, 2) << Describe(run);
    EXPECT_EQ(run.err, "qhelp: cannot write the results: No space left on device\n");
    // A reader that has gone, as head goes once it has its lines, is none.
    RunOptions gone;
    gone.out = Stdout::kBrokenPipe;
    run = Qhelp(args, gone);
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.err, "");
  }
  // The two DOS tools never tell of their console.
  RunOptions closed;
  closed.out = Stdout::kClosed;
  EXPECT_EQ(Qunbuild({"tools.HLX", "back.txt"}, closed).exit_code, 0);
  EXPECT_EQ(Get("back.txt"), Get("tools.txt"));
}

// ---- one open per input ----

// A rebuild renames a new file into place while html reads: the pages are
// all of the file that was opened, which is opened once.
TEST_F(EdgesEndToEnd, HtmlReadsTheFileItOpenedEvenWhenANewOneIsRenamedOverIt) {
  std::string other = Get("tools.txt");
  for (char& c : other)
    if (c == 'e') c = 'E';  // the same chapters, other text
  Put("other.txt", other);
  ASSERT_EQ(Qbuild({"other.txt"}).exit_code, 0);
  ASSERT_EQ(Qhelp({"html", "tools.HLX", "-o", "alone"}).exit_code, 0);
  const auto alone = Pages("alone");
  const std::string real = std::filesystem::canonical(dir_).string();
  RunOptions shim = WithShim({"QH_SHIM_REPLACE=tools.HLX " + real + "/other.HLX",
                              "QH_SHIM_LOG=" + real + "/calls.log"});
  const RunResult run = Qhelp({"html", "tools.HLX", "-o", "site"}, shim);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Pages("site"), alone);
  std::istringstream calls(Get("calls.log"));
  int opens = 0;
  for (std::string call; std::getline(calls, call);) opens += call.rfind("open tools.HLX ", 0) == 0;
  EXPECT_EQ(opens, 1);
}

// ---- outputs that would lie over their input ----

TEST_F(EdgesEndToEnd, AnOutputThatHoldsOrIsItsInputIsRefused) {
  MakeDir("site");
  Put("site/tools.HLX", compiled_);
  RunResult run = Qhelp({"html", "site/tools.HLX", "-o", "site", "--force"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "qhelp: site: holds the input file, which replacing the folder would "
                     "remove; write the pages elsewhere\n");
  EXPECT_EQ(Files("site"), std::vector<std::string>{"tools.HLX"});
  EXPECT_EQ(Get("site/tools.HLX"), compiled_);
  // The same file on standard input.
  Descriptor input;
  input.fd = ::open(Path("site/tools.HLX").c_str(), O_RDONLY | O_CLOEXEC);
  RunOptions from_it;
  from_it.stdin_fd = input.fd;
  run = Qhelp({"html", "-", "-o", "site", "--force"}, from_it);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(Get("site/tools.HLX"), compiled_);
  // Standard output written into the input.
  for (const std::string& command : {std::string("list tools.HLX >> tools.HLX"),
                                     std::string("text tools.HLX 1<> tools.HLX"),
                                     std::string("text - < tools.HLX >> tools.HLX")}) {
    run = Run("/bin/sh", {"-c", "'" + kQhelp + "' " + command});
    EXPECT_EQ(run.exit_code, 2) << command;
    EXPECT_NE(run.err.find("cannot open: it is standard output as well, which would write over it"),
              std::string::npos)
        << command << ": " << run.err;
    EXPECT_EQ(Get("tools.HLX"), compiled_) << command;
  }
}

// ---- modes ----

TEST_F(EdgesEndToEnd, AFileOrFolderReplacedWithForceKeepsItsMode) {
  Put("u.txt", "some text\n");
  const struct {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{"text", "tools.HLX", "-o", "priv.txt", "--force"}, "priv.txt"},
      {{"source", "u.txt", "-o", "priv.txt", "--force"}, "priv.txt"},
      {{"build", "-f", "-o", "priv.HLX", "tools.txt"}, "priv.HLX"},
  };
  for (const auto& c : cases) {
    Put(c.output, "old");
    ASSERT_EQ(::chmod(Path(c.output).c_str(), 0600), 0);
    // As root, the owner and group are kept too.
    const bool root = ::geteuid() == 0;
    if (root) {
      ASSERT_EQ(::chown(Path(c.output).c_str(), 65534, 65534), 0);
    }
    const RunResult run = Qhelp(c.args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(Get(c.output), "old");
    EXPECT_EQ(Mode(c.output), 0600u) << c.args[0];
    struct stat st;
    ASSERT_EQ(::stat(Path(c.output).c_str(), &st), 0);
    if (root) {
      EXPECT_EQ(st.st_uid, 65534u) << c.args[0];
      EXPECT_EQ(st.st_gid, 65534u) << c.args[0];
    }
  }
  MakeDir("site");
  Put("site/old.html", "old");
  ASSERT_EQ(::chmod(Path("site").c_str(), 0700), 0);
  const RunResult run = Qhelp({"html", "tools.HLX", "-o", "site", "--force"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Mode("site"), 0700u);
  // A new file gets the umask's mode, as before.
  EXPECT_EQ(Qhelp({"text", "tools.HLX", "-o", "new.txt"}).exit_code, 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(Mode("new.txt"), 0666u & ~mask);
}

// ---- matcher errors ----

TEST_F(EdgesEndToEnd, APatternTooComplexForALineIsAnError) {
  const std::string hard = std::string(200, 'a') + "c x";
  Put("lim.txt", "\fOne\r\n" + hard + "\r\nplain\r\n");
  ASSERT_EQ(Qbuild({"lim.txt"}).exit_code, 0);
  RunResult run = Qhelp({"grep", "(a|a)+d|x", "lim.HLX"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "qhelp: lim.HLX:One:2: the pattern is too complex for this line (match "
                     "limit exceeded)\n");
  // Lines the pattern can be matched against are still found.
  run = Qhelp({"grep", "-n", "(a|a)+d|plain", "lim.HLX"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "lim.HLX:One:3: plain\n");
  // --chapter-at stops at the line, and nothing is written. (An
  // alternative keeps PCRE2 from seeing at once that no "d" is there.)
  Put("u.txt", "first\n" + hard + "\nlast\n");
  run = Qhelp({"source", "--chapter-at", "(a|a)+d|zz", "-o", "u.src", "u.txt"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "u.txt:2: --chapter-at: the pattern is too complex for this line (match "
                     "limit exceeded); the conversion stops here\n"
                     "qhelp source: u.txt: 1 error in the text; nothing written\n");
  EXPECT_FALSE(Exists("u.src"));
  run = Qhelp({"build", "--utf8", "--chapter-at", "(a|a)+d|zz", "u.txt"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_FALSE(Exists("u.HLX"));
}

// ---- terminal safety ----

TEST_F(EdgesEndToEnd, MessagesShowInvisibleAndControlCharactersEscaped) {
  // A name that a terminal would show reversed, and one with escapes.
  RunResult run = Qhelp({"list", "r\xE2\x80\xAEXLH.txt"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "qhelp: r\\u202EXLH.txt: cannot open: No such file or directory\n");
  Put("u.txt", "text\n");
  for (const std::string& command : {std::string("source"), std::string("build")}) {
    std::vector<std::string> args = {command, "--chapter-at", "(\x1B]0;PWNED\a\xE2\x80\xAE", "u.txt"};
    if (command == "build") args.insert(args.begin() + 1, "--utf8");
    run = Qhelp(args);
    EXPECT_EQ(run.exit_code, 2) << command;
    EXPECT_EQ(run.err.find_first_of("\x1B\a"), std::string::npos) << command << ": " << run.err;
    EXPECT_EQ(run.err.find("\xE2\x80\xAE"), std::string::npos) << command << ": " << run.err;
    EXPECT_NE(run.err.find("(\\x1B]0;PWNED\\x07\\u202E"), std::string::npos) << run.err;
  }
}

// ---- Markdown through a real CommonMark renderer ----

std::string FindCmark() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/cmark";
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// What of a page rendered by cmark (raw HTML let through, as a lax wiki
// lets it) is no part of what the pages themselves make: a tag outside the
// code blocks other than the few the pages use, a link to anywhere but
// another page of the site, raw HTML of any other kind. "" when nothing.
std::string Foreign(const std::string& html) {
  // A code block's text is escaped: no '<' can be in it.
  const std::string outside =
      std::regex_replace(html, std::regex("<pre><code class=\"language-text\">[^<]*</code></pre>"), "");
  static const std::regex tag("<(/?)([A-Za-z][A-Za-z0-9]*)([^>]*)>");
  static const std::regex our_a(
      R"re( (href="(\d+\.md|index\.md|#chapter-\d+|#contents)"|id="(chapter-\d+|contents)"))re");
  std::string found;
  for (auto it = std::sregex_iterator(outside.begin(), outside.end(), tag);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[2], attributes = (*it)[3];
    static const std::regex plain("h1|h2|p|blockquote|ul|li|strong|em");
    const bool ours = (std::regex_match(name, plain) && attributes.empty()) ||
                      (name == "a" && ((*it)[1] == "/" ? attributes.empty()
                                                        : std::regex_match(attributes, our_a)));
    if (!ours) found += it->str() + " ";
  }
  if (outside.find("<!") != std::string::npos || outside.find("<?") != std::string::npos ||
      outside.find("<pre") != std::string::npos)
    found += "raw HTML or a broken code block ";
  return found;
}

// Lines that open a code fence in a page: each text's one.
size_t Fences(const std::string& markdown) {
  static const std::regex fence("^`{3,}text$", std::regex::multiline);
  return static_cast<size_t>(std::distance(
      std::sregex_iterator(markdown.begin(), markdown.end(), fence), std::sregex_iterator()));
}

TEST_F(EdgesEndToEnd, MarkdownPagesHoldNothingOfTheFileOutsideTheirCodeBlocks) {
  const std::string cmark = FindCmark();
  ASSERT_FALSE(cmark.empty()) << "cmark is missing: scripts/install_deps.sh installs it";
  // Lines that close a fence as the page shows them (a NUL is a blank),
  // and HTML and links behind them; chapter names with markup.
  std::string source = "pre\r\n" + std::string("\0```", 4) + "\r\n" +
                       "<img src=x onerror=alert(1)> [l](javascript:alert(1))\r\n" +
                       "   ````\r\n~~~~~\r\n" + std::string("\0\0\0``````", 9) + "\r\n" +
                       "<script>alert(2)</script>\r\n";
  source += "\f<b>bold</b> [x](javascript:1)\r\nline `code` *em* <i>it</i>\r\n";
  source += std::string("\f\0```", 5) + "\r\n";
  source += "\fLong\r\n";
  for (int i = 1; i <= 700; ++i)
    source += (i == 450 ? std::string("  ````````") : "row " + std::to_string(i)) + "\r\n";
  source += "<img src=y onerror=alert(4)> [m](javascript:alert(5))\r\n";
  Put("hostile.txt", source);
  ASSERT_EQ(Qbuild({"hostile.txt"}).exit_code, 0);
  std::vector<std::string> files = {"hostile.HLX"};
  const std::vector<HostileFile> hostile = HostileFiles();
  for (size_t i = 0; i < hostile.size(); i += 40) {
    Put(hostile[i].name, hostile[i].bytes);
    files.push_back(hostile[i].name);
  }
  int pages = 0;
  for (const std::string& file : files) {
    for (const char* single : {"", "--single"}) {
      std::vector<std::string> args = {"html", file, "-o", "md", "--markdown", "--force"};
      if (*single) args.push_back(single);
      const RunResult run = Qhelp(args);
      if (run.exit_code == 1 && !Exists("md")) continue;  // no compiled help file at all
      ASSERT_LE(run.exit_code, 1) << file << ": " << run.err;
      for (const auto& [name, markdown] : Pages("md")) {
        Put("page.md", markdown);
        const RunResult html = Run(cmark, {"--unsafe", Path("page.md")});
        ASSERT_EQ(html.exit_code, 0) << html.err;
        EXPECT_EQ(Foreign(html.out), "") << file << " " << single << " " << name;
        static const std::regex pre("<pre>");
        EXPECT_EQ(static_cast<size_t>(std::distance(
                      std::sregex_iterator(html.out.begin(), html.out.end(), pre),
                      std::sregex_iterator())),
                  Fences(markdown))
            << file << " " << name;
        ++pages;
      }
    }
  }
  EXPECT_GT(pages, 100);
}

}  // namespace
}  // namespace qh::test
