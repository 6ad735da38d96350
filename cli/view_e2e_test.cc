// End-to-end: the real qhelp view in a real terminal. Each test starts its
// own tmux server with a shell in one window, types with send-keys and
// reads the screen with capture-pane; tmux also tells whether the program
// left the alternate screen, the mouse and the cursor as it found them.
// Without tmux the tests skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/run_program.h"

namespace qh {
namespace {

using test::kQhelp;

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// One tmux server, one window of a plain shell (prompt "$ ").
class Terminal {
 public:
  Terminal(const std::string& tmux, const std::string& dir, int width, int height,
           const std::string& lang)
      : tmux_(tmux), socket_("qh-view-" + std::to_string(::getpid()) + "-" +
                             std::to_string(++sessions_)) {
    const std::string shell = "cd '" + dir + "' && exec env -i PATH=/usr/bin:/bin TERM=screen "
                              "LANG=" + lang + " PS1='$ ' bash --norc --noprofile";
    started_ = Tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(width), "-y",
                     std::to_string(height), "-s", "t", shell})
                   .exit_code == 0;
    if (started_) Tmux({"set-option", "-g", "status", "off"});
    started_ = started_ && WaitFor("$");
  }
  ~Terminal() { Tmux({"kill-server"}); }

  bool started() const { return started_; }

  test::RunResult Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"-L", socket_});
    return test::RunProgram(tmux_, args);
  }
  // Keys as tmux names them ("Enter", "C-c", "BTab"), one by one.
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "t"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }
  // Text typed as it is.
  void Type(const std::string& text) { Tmux({"send-keys", "-t", "t", "-l", text}); }
  void Run(const std::string& command) {
    Type(command);
    Keys({"Enter"});
  }
  std::string Screen(bool attributes = false) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", "t"};
    if (attributes) args.push_back("-e");
    return Tmux(args).out;
  }
  std::string Show(const std::string& format) {
    std::string out = Tmux({"display-message", "-p", "-t", "t", format}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Waits up to ten seconds for the text to be on screen.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The process running in the shell's foreground (the viewer).
  std::string ChildPid() {
    const std::string shell = Show("#{pane_pid}");
    const test::RunResult ps = test::RunProgram(FindProgram("ps"), {"-o", "pid=", "--ppid", shell});
    std::string pid;
    for (char c : ps.out)
      if (c >= '0' && c <= '9') pid += c;
    return pid;
  }
  // The terminal is as the shell had it: the normal screen, no mouse
  // reports, a visible cursor, the keypad in its normal mode.
  void ExpectRestored() {
    EXPECT_EQ(Show("#{alternate_on} #{mouse_any_flag} #{cursor_flag} #{keypad_flag}"),
              "0 0 1 0");
    Run("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo -e isig | tr '\\n' ' '; echo");
    EXPECT_TRUE(WaitFor("isig icanon echo")) << Screen();
  }

 private:
  std::string tmux_;
  std::string socket_;
  bool started_ = false;
  static inline int sessions_ = 0;
};

class ViewEndToEnd : public test::E2eTest {
 protected:
  void SetUp() override {
    tmux_ = FindProgram("tmux");
    ASSERT_FALSE(tmux_.empty()) << "tmux is not installed (scripts/install_test_tools.sh installs it)";
    const std::string sample = test::ReadFile(test::kExamplesDir + "/tools.txt").value_or("");
    Put("tools.txt", sample);
    ASSERT_EQ(Qbuild({"tools.txt"}).exit_code, 0);
    // A long chapter to page through.
    std::string longer = sample + "\fLong Many lines\r\n";
    for (int i = 1; i <= 200; ++i) longer += "long line " + std::to_string(i) + "\r\n";
    longer += "the last long line\r\n";
    Put("long.txt", longer);
    ASSERT_EQ(Qbuild({"long.txt"}).exit_code, 0);
  }

  std::unique_ptr<Terminal> Open(int width = 80, int height = 24,
                                 const std::string& lang = "C.UTF-8") {
    auto t = std::make_unique<Terminal>(tmux_, dir_, width, height, lang);
    EXPECT_TRUE(t->started()) << "tmux did not start";
    return t;
  }

  // Starts the viewer and waits for its first screen.
  std::unique_ptr<Terminal> View(const std::string& arguments, const std::string& first,
                                 int width = 80, int height = 24,
                                 const std::string& env = "") {
    auto t = Open(width, height);
    t->Run("clear; " + env + kQhelp + " view " + arguments + "; echo \"exit=$?\"");
    EXPECT_TRUE(t->WaitFor(first)) << t->Screen();
    return t;
  }

  std::string tmux_;
};

TEST_F(ViewEndToEnd, OpensAtTheTopAndPages) {
  auto t = View("long.HLX", "long.HLX: before the first chapter");
  EXPECT_EQ(t->Show("#{alternate_on}"), "1");
  EXPECT_NE(t->Screen().find("Help for the help tools"), std::string::npos);
  t->Type("cLong");
  t->Keys({"Enter"});
  ASSERT_TRUE(t->WaitFor("chapter 6 of 6, lines 1-22 of 202")) << t->Screen();
  t->Keys({"PageDown"});
  ASSERT_TRUE(t->WaitFor("lines 23-44 of 202")) << t->Screen();
  EXPECT_NE(t->Screen().find("long line 22\n"), std::string::npos);
  t->Keys({"Space", "Down", "j"});
  ASSERT_TRUE(t->WaitFor("lines 47-68 of 202")) << t->Screen();
  t->Keys({"b", "Up"});
  ASSERT_TRUE(t->WaitFor("lines 24-45 of 202")) << t->Screen();
  t->Keys({"G"});
  ASSERT_TRUE(t->WaitFor("lines 181-202 of 202")) << t->Screen();
  EXPECT_NE(t->Screen().find("the last long line"), std::string::npos);
  t->Keys({"g"});
  ASSERT_TRUE(t->WaitFor("lines 1-22 of 202")) << t->Screen();
  t->Keys({"End"});
  ASSERT_TRUE(t->WaitFor("lines 181-202 of 202")) << t->Screen();
  t->Keys({"Home"});
  ASSERT_TRUE(t->WaitFor("lines 1-22 of 202")) << t->Screen();
  t->Keys({"["});
  ASSERT_TRUE(t->WaitFor("long.HLX: Limits")) << t->Screen();
  t->Keys({"q"});
  ASSERT_TRUE(t->WaitFor("exit=0")) << t->Screen();
  t->ExpectRestored();
}

TEST_F(ViewEndToEnd, IndexFilterAndGoTo) {
  auto t = View("tools.HLX", "tools.HLX: before the first chapter");
  t->Keys({"i"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: chapters")) << t->Screen();
  EXPECT_NE(t->Screen().find("5  Limits"), std::string::npos) << t->Screen();
  t->Type("bui");
  ASSERT_TRUE(t->WaitFor("Filter: bui")) << t->Screen();
  std::string screen = t->Screen();
  EXPECT_NE(screen.find("2  qbuild"), std::string::npos) << screen;
  EXPECT_NE(screen.find("3  qunbuild"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Limits"), std::string::npos) << screen;
  t->Keys({"Down", "Enter"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: qunbuild")) << t->Screen();
  // Go to, with a name completed by Tab.
  t->Keys({"c"});
  t->Type("Fo");
  t->Keys({"Tab"});
  ASSERT_TRUE(t->WaitFor("Go to chapter: Format")) << t->Screen();
  t->Keys({"Enter"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: Format")) << t->Screen();
  t->Keys({"c"});
  t->Type("nothing");
  t->Keys({"Enter"});
  ASSERT_TRUE(t->WaitFor("no chapter \"nothing\"")) << t->Screen();
}

TEST_F(ViewEndToEnd, SearchesForwardAndBackwardAcrossChapters) {
  auto t = View("tools.HLX", "tools.HLX: before the first chapter");
  t->Type("/packed");
  t->Keys({"Enter"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: Format")) << t->Screen();
  t->Type("?CR LF");
  t->Keys({"Enter"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: qunbuild")) << t->Screen();
  // The match is marked: on a terminal with colours, black on yellow.
  EXPECT_NE(t->Screen(true).find("43mCR LF"), std::string::npos) << t->Screen(true);
  t->Keys({"n"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: Overview")) << t->Screen();
  t->Keys({"N"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: qunbuild")) << t->Screen();
  t->Keys({"N"});
  ASSERT_TRUE(t->WaitFor("search went on from the top of the file")) << t->Screen();
  EXPECT_NE(t->Screen().find("tools.HLX: Overview"), std::string::npos) << t->Screen();
  // Smart case: a capital makes case count.
  t->Type("/Percent");
  t->Keys({"Enter"});
  ASSERT_TRUE(t->WaitFor("not found: Percent")) << t->Screen();
  t->Type("/percent");
  t->Keys({"Enter"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: qbuild")) << t->Screen();
}

TEST_F(ViewEndToEnd, FollowsALinkAndComesBack) {
  auto t = View("tools.HLX Overview", "tools.HLX: Overview");
  t->Keys({"Tab"});
  ASSERT_TRUE(t->WaitFor("Enter: qbuild")) << t->Screen();
  t->Keys({"Tab"});
  ASSERT_TRUE(t->WaitFor("Enter: qunbuild")) << t->Screen();
  t->Keys({"Enter"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: qunbuild")) << t->Screen();
  t->Keys({"BSpace"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: Overview")) << t->Screen();
  t->Keys({"r"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: qunbuild")) << t->Screen();
  t->Keys({"l"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: Overview")) << t->Screen();
  // A click on a link follows it: a mouse report as the terminal sends it,
  // button 1 pressed and released at column 3, row 6 (qbuild).
  t->Type("\x1b[M $'\x1b[M#$'");
  ASSERT_TRUE(t->WaitFor("tools.HLX: qbuild")) << t->Screen();
  // The key help is a help file of its own, shown the same way.
  t->Keys({"h"});
  ASSERT_TRUE(t->WaitFor("keys of qhelp view: Keys")) << t->Screen();
  t->Keys({"q"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: qbuild")) << t->Screen();
}

TEST_F(ViewEndToEnd, RedrawsAtOnceWhenResized) {
  auto t = View("tools.HLX Overview", "tools.HLX: Overview");
  t->Tmux({"resize-window", "-t", "t", "-x", "40", "-y", "10"});
  ASSERT_TRUE(t->WaitFor("tools.HLX: Overview" + std::string(11, ' ') + "1/5 1-8/12"))
      << t->Screen();
  for (const auto& [w, h] : {std::pair{1, 1}, {2, 1}, {1, 3}, {5, 2}, {3, 3}}) {
    t->Tmux({"resize-window", "-t", "t", "-x", std::to_string(w), "-y", std::to_string(h)});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(t->Show("#{pane_current_command}"), "qhelp") << w << "x" << h;
  }
  t->Tmux({"resize-window", "-t", "t", "-x", "80", "-y", "24"});
  ASSERT_TRUE(t->WaitFor("chapter 1 of 5, lines 1-12 of 12")) << t->Screen();
  t->Keys({"q"});
  ASSERT_TRUE(t->WaitFor("exit=0")) << t->Screen();
}

TEST_F(ViewEndToEnd, CtrlCRestoresTheTerminalAndThePromptComesBack) {
  auto t = View("tools.HLX", "tools.HLX: before the first chapter");
  t->Keys({"C-c"});
  ASSERT_TRUE(t->WaitFor("exit=130\n$")) << t->Screen();
  t->ExpectRestored();
}

TEST_F(ViewEndToEnd, CtrlZSuspendsAndFgRedraws) {
  auto t = View("tools.HLX Limits", "tools.HLX: Limits");
  t->Keys({"C-z"});
  ASSERT_TRUE(t->WaitFor("Stopped")) << t->Screen();
  EXPECT_EQ(t->Show("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1");
  t->Run("clear; fg");
  ASSERT_TRUE(t->WaitFor("tools.HLX: Limits")) << t->Screen();
  EXPECT_EQ(t->Show("#{alternate_on}"), "1");
  EXPECT_NE(t->Screen().find("LINES OVER 254 CHARACTERS"), std::string::npos) << t->Screen();
  t->Keys({"]"});
  ASSERT_TRUE(t->WaitFor("this is the last chapter")) << t->Screen();
  t->Keys({"q"});
  // The shell went on with its command line when the job stopped; fg
  // gives the viewer's exit status.
  t->Run("echo \"fg=$?\"");
  ASSERT_TRUE(t->WaitFor("fg=0")) << t->Screen();
  t->ExpectRestored();
}

TEST_F(ViewEndToEnd, SignalsAndCrashesLeaveTheTerminalAsItWas) {
  for (const char* sig : {"TERM", "HUP", "SEGV"}) {
    auto t = View("tools.HLX", "tools.HLX: before the first chapter");
    const std::string pid = t->ChildPid();
    ASSERT_FALSE(pid.empty());
    t->Tmux({"run-shell", std::string("kill -") + sig + " " + pid});
    ASSERT_TRUE(t->WaitFor("exit=")) << sig << "\n" << t->Screen();
    t->ExpectRestored();
  }
}

TEST_F(ViewEndToEnd, DamagedAndHostileFilesAreShownSafely) {
  // A line that would clear the screen and colour it, were it sent as it
  // is, and a damaged record.
  Put("bad.txt", "\fBad\r\nabc \x1b[2J\x1b[31mred\x07 end\r\nfine\r\nbroken\r\n");
  ASSERT_EQ(Qbuild({"bad.txt"}).exit_code, 0);
  std::string bytes = Get("bad.HLX");
  // The last record, "broken": its first nibble names no table.
  size_t at = 54;
  while (at + 1 + static_cast<uint8_t>(bytes[at]) < bytes.size())
    at += 1 + static_cast<uint8_t>(bytes[at]);
  bytes[at + 1] = '\xFF';
  Put("bad.HLX", bytes);
  auto t = View("bad.HLX", "bad.HLX: Bad");
  ASSERT_TRUE(t->WaitFor("line 4 is damaged: table number 15")) << t->Screen();
  EXPECT_NE(t->Screen().find("abc ←[2J←[31mred• end"), std::string::npos) << t->Screen();
  // Random bytes after a sound index: nothing breaks.
  std::string noise = Get("tools.HLX").substr(0, 27 * 6);
  for (int i = 0; i < 4000; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
  Put("noise.HLX", noise);
  t->Keys({"q"});
  ASSERT_TRUE(t->WaitFor("exit=0")) << t->Screen();
  t->Run("clear; " + kQhelp + " view noise.HLX; echo \"exit=$?\"");
  ASSERT_TRUE(t->WaitFor("noise.HLX")) << t->Screen();
  t->Keys({"G", "]", "G", "/", "e", "Enter", "n", "i", "Enter", "q"});
  ASSERT_TRUE(t->WaitFor("exit=0")) << t->Screen();
  t->ExpectRestored();
}

TEST_F(ViewEndToEnd, NoColourAndNoUtf8) {
  {
    auto t = View("tools.HLX Overview", "tools.HLX: Overview", 80, 24, "NO_COLOR=1 ");
    t->Keys({"Tab"});
    ASSERT_TRUE(t->WaitFor("Enter: qbuild")) << t->Screen();
    const std::string screen = t->Screen(true);
    // Attributes only: underlined links, the chosen one reversed; no colour.
    EXPECT_NE(screen.find("\x1b[4;7mqbuild"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\x1b[4mqunbuild"), std::string::npos) << screen;
    // No foreground (30-37) or background (40-47) colour; tmux's resets
    // to the default colours (39, 49) aside.
    for (size_t at = screen.find("\x1b["); at != std::string::npos; at = screen.find("\x1b[", at + 1)) {
      const std::string code = screen.substr(at + 2, 3);
      EXPECT_FALSE((code[0] == '3' || code[0] == '4') && code[1] >= '0' && code[1] <= '7' &&
                   code[2] == 'm')
          << code << "\n" << screen;
    }
    EXPECT_NE(screen.find("╔══"), std::string::npos) << screen;
  }
  auto t = Open(80, 24, "C");
  t->Run("clear; " + kQhelp + " view tools.HLX Overview");
  ASSERT_TRUE(t->WaitFor("tools.HLX: Overview")) << t->Screen();
  const std::string screen = t->Screen();
  EXPECT_NE(screen.find("\nOverview The help tools\n+====="), std::string::npos) << screen;
  EXPECT_NE(screen.find("| The help tools"), std::string::npos) << screen;
}

// The attributes the first `text` in row `row` of the screen is drawn
// with, from capture-pane -e (which gives the changes from cell to cell):
// the attributes set and the colours, as "1 4 7 fg30 bg43".
std::string AttributesAt(const std::string& screen, int row, const std::string& text) {
  size_t begin = 0;
  for (int r = 0; r < row && begin != std::string::npos; ++r) begin = screen.find('\n', begin) + 1;
  const std::string line = screen.substr(begin, screen.find('\n', begin) - begin);
  const size_t at = line.find(text);
  if (at == std::string::npos) return "(not in row " + std::to_string(row) + ")";
  std::vector<int> attributes;
  int fg = 39, bg = 49;
  for (size_t esc = line.find("\x1b["); esc != std::string::npos && esc < at;
       esc = line.find("\x1b[", esc + 1)) {
    const size_t m = line.find('m', esc);
    std::vector<int> codes;
    for (size_t from = esc + 2; from <= m;) {
      const size_t end = std::min(line.find(';', from), m);
      codes.push_back(end > from ? std::stoi(line.substr(from, end - from)) : 0);
      from = end + 1;
    }
    for (size_t i = 0; i < codes.size(); ++i) {
      const int c = codes[i];
      auto drop = [&](int a) {
        attributes.erase(std::remove(attributes.begin(), attributes.end(), a), attributes.end());
      };
      if (c == 0) {
        attributes.clear();
        fg = 39, bg = 49;
      } else if (c < 10) {
        drop(c);
        attributes.push_back(c);
      } else if (c == 22) {
        drop(1), drop(2);
      } else if (c >= 23 && c <= 29) {
        drop(c - 20);
      } else if (c == 38 || c == 48) {
        i += codes[i + 1] == 5 ? 2 : 4;  // a colour by number or by its parts
      } else if ((c >= 30 && c <= 39) || (c >= 90 && c <= 97)) {
        fg = c;
      } else if ((c >= 40 && c <= 49) || (c >= 100 && c <= 107)) {
        bg = c;
      }
    }
  }
  std::sort(attributes.begin(), attributes.end());
  std::string out;
  for (int a : attributes) out += std::to_string(a) + " ";
  return out + "fg" + std::to_string(fg) + " bg" + std::to_string(bg);
}

// The match the search went to is drawn unlike the others on the screen,
// with colours and without (NO_COLOR), and n moves the mark along the
// screen.
TEST_F(ViewEndToEnd, TheCurrentMatchStandsOut) {
  for (const std::string env : {"", "NO_COLOR=1 "}) {
    auto t = View("tools.HLX Overview", "tools.HLX: Overview", 80, 24, env);
    t->Type("/help");
    t->Keys({"Enter"});
    // The search starts at the top: the chapter line's "help" is the one.
    std::string screen;
    for (int i = 0; i < 100; ++i) {
      screen = t->Screen(true);
      if (AttributesAt(screen, 1, "help") != AttributesAt(screen, 3, "help")) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string current = AttributesAt(screen, 1, "help");
    const std::string other = AttributesAt(screen, 3, "help");  // "║ The help tools"
    EXPECT_NE(current, other) << env << screen;
    EXPECT_EQ(other, AttributesAt(screen, 6, "help")) << env << screen;  // "compiles a help source"
    EXPECT_NE(other, AttributesAt(screen, 6, "compiles")) << env << screen;  // marked at all
    t->Keys({"n"});
    for (int i = 0; i < 100; ++i) {
      screen = t->Screen(true);
      if (AttributesAt(screen, 3, "help") == current) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(AttributesAt(screen, 3, "help"), current) << env << screen;
    EXPECT_EQ(AttributesAt(screen, 1, "help"), other) << env << screen;
    t->Keys({"q"});
    ASSERT_TRUE(t->WaitFor("exit=0")) << t->Screen();
  }
}

// Space at the end of a chapter reads on into the next, b at its top back
// into the end of the one before; the status line says where.
TEST_F(ViewEndToEnd, SpaceReadsOnAndBBack) {
  auto t = View("tools.HLX Format", "tools.HLX: Format");
  t->Keys({"Space"});
  ASSERT_TRUE(t->WaitFor("read on into chapter 5: Limits")) << t->Screen();
  EXPECT_NE(t->Screen().find("tools.HLX: Limits"), std::string::npos) << t->Screen();
  t->Keys({"b"});
  ASSERT_TRUE(t->WaitFor("back into the end of chapter 4: Format The compiled help file"))
      << t->Screen();
  t->Keys({"PageDown"});
  ASSERT_TRUE(t->WaitFor("read on into chapter 5: Limits")) << t->Screen();
  t->Keys({"f"});
  ASSERT_TRUE(t->WaitFor("end of the file")) << t->Screen();
  t->Keys({"]"});
  ASSERT_TRUE(t->WaitFor("this is the last chapter")) << t->Screen();
  t->Keys({"PageUp"});
  ASSERT_TRUE(t->WaitFor("back into the end of chapter 4")) << t->Screen();
  t->Keys({"q"});
  ASSERT_TRUE(t->WaitFor("exit=0")) << t->Screen();
}

// A file with two lines before its first chapter opens on them with the
// list of chapters after them, each entry a link; a chapter line is drawn
// as a heading: bold, without its form feed.
TEST_F(ViewEndToEnd, TheFirstScreenOfAShortTopListsTheChapters) {
  Put("two.txt", "The two tools\r\nsee below\r\n\fOne The first\r\nfirst text\r\n"
                 "\fTwo The second\r\nsecond text\r\n");
  ASSERT_EQ(Qbuild({"two.txt"}).exit_code, 0);
  auto t = View("two.HLX", "two.HLX: before the first chapter");
  ASSERT_TRUE(t->WaitFor("  2  Two The second")) << t->Screen();
  EXPECT_NE(t->Screen().find("The two tools\nsee below\n\nChapters:\n  1  One The first\n"
                             "  2  Two The second\n"),
            std::string::npos) << t->Screen();
  t->Keys({"Tab", "Tab"});
  ASSERT_TRUE(t->WaitFor("Enter: Two")) << t->Screen();
  t->Keys({"Enter"});
  ASSERT_TRUE(t->WaitFor("two.HLX: Two")) << t->Screen();
  const std::string screen = t->Screen(true);
  EXPECT_EQ(AttributesAt(screen, 1, "Two The second"), "1 fg39 bg49") << screen;
  EXPECT_EQ(AttributesAt(screen, 2, "second text"), "fg39 bg49") << screen;
  EXPECT_EQ(screen.find("\xE2\x99\x80"), std::string::npos) << screen;
  t->Keys({"q"});
  ASSERT_TRUE(t->WaitFor("exit=0")) << t->Screen();
}

// In a pipe, view prints the chapter as show does.
// show --raw would hand a file's escape codes to the terminal, which obeys
// them (here: a new title): it refuses a terminal unless --force is given.
TEST_F(ViewEndToEnd, ShowRawRefusesATerminal) {
  Put("esc.txt", "\fEsc\r\nbefore\x1B]2;PWNED\x07" "after\r\n");
  ASSERT_EQ(Qbuild({"esc.txt"}).exit_code, 0);
  auto t = Open();
  const std::string title = t->Show("#{pane_title}");
  ASSERT_NE(title, "PWNED");
  t->Run("clear; " + kQhelp + " show --raw --no-pager esc.HLX Esc; echo \"exit=$?\"");
  ASSERT_TRUE(t->WaitFor("exit=2")) << t->Screen();
  EXPECT_NE(t->Screen().find("standard output is a terminal"), std::string::npos) << t->Screen();
  EXPECT_EQ(t->Show("#{pane_title}"), title);
  // Through a pipe, or with --force, the bytes go as they are.
  t->Run("clear; " + kQhelp + " show --raw esc.HLX Esc | od -An -c | tr -s ' '; echo \"exit=$?\"");
  ASSERT_TRUE(t->WaitFor("exit=0")) << t->Screen();
  EXPECT_NE(t->Screen().find("P W N E D \\a"), std::string::npos) << t->Screen();
  // Its own mark: the screen may still hold the last command's "exit=0".
  t->Run("clear; " + kQhelp + " show --raw --force --no-pager esc.HLX Esc; echo \"forced=$?\"");
  ASSERT_TRUE(t->WaitFor("forced=0")) << t->Screen();
  EXPECT_EQ(t->Show("#{pane_title}"), "PWNED");
}

TEST_F(ViewEndToEnd, InAPipeItPrintsLikeShow) {
  const test::RunResult chapter = Qhelp({"view", "tools.HLX", "qun"});
  EXPECT_EQ(chapter.exit_code, 0) << chapter.err;
  EXPECT_EQ(chapter.out, Qhelp({"show", "tools.HLX", "qunbuild"}).out);
  EXPECT_EQ(chapter.out.rfind("qunbuild Decompiling\n╔", 0), 0u) << chapter.out;
  const test::RunResult top = Qhelp({"view", "tools.HLX"});
  EXPECT_EQ(top.exit_code, 0);
  EXPECT_EQ(top.out,
            "Help for the help tools\n\n"
            "This file is the sample help source of the help tools. Each chapter\n"
            "begins with a line whose first character is a form feed; the name\n"
            "of the chapter follows it, up to the first blank.\n\n\n"
            "Chapters:\n  1  Overview The help tools\n  2  qbuild Compiling a help source\n"
            "  3  qunbuild Decompiling\n  4  Format The compiled help file\n  5  Limits\n");
  const test::RunResult none = Qhelp({"view", "tools.HLX", "Nope"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.err, "qhelp: tools.HLX: no chapter \"Nope\" (5 chapters; qhelp list shows them)\n");
  const test::RunResult missing = Qhelp({"view", "missing.HLX"});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.err, "qhelp: missing.HLX: cannot open: No such file or directory\n");
  EXPECT_EQ(Qhelp({"view"}).exit_code, 2);
}

}  // namespace
}  // namespace qh
