#include "browser/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <clocale>
#include <cwchar>
#include <iterator>

#include "browser/ascii_stand_in.h"

namespace qh {
namespace {

// Set by the signal handlers, read by the loop between keys.
volatile sig_atomic_t g_ending_signal = 0;
volatile sig_atomic_t g_suspend = 0;

// What the crash handler needs, kept where a signal handler can reach it.
struct termios g_saved_modes;
int g_tty_fd = -1;
volatile sig_atomic_t g_curses_on = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void OnEndingSignal(int sig) { g_ending_signal = sig; }
void OnSuspend(int) { g_suspend = 1; }

// A crash: the terminal's modes come back first, with a call that is safe
// here; then ncurses leaves the alternate screen and the mouse as best it
// can, and the signal goes on to end the program as it would have.
void OnCrash(int sig) {
  if (g_tty_fd >= 0) tcsetattr(g_tty_fd, TCSANOW, &g_saved_modes);
  if (g_curses_on) {
    g_curses_on = 0;
    mousemask(0, nullptr);
    endwin();
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

struct Handlers {
  struct sigaction ending[std::size(kEndingSignals)];
  struct sigaction crash[std::size(kCrashSignals)];
  struct sigaction suspend;
};

void Install(int sig, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal must wake the loop out of its wait for a key.
  action.sa_flags = flags;
  sigaction(sig, &action, old);
}

// Installed before ncurses starts, so that it keeps out of these signals.
void InstallHandlers(Handlers* old) {
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    Install(kEndingSignals[i], OnEndingSignal, 0, &old->ending[i]);
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    Install(kCrashSignals[i], OnCrash, SA_RESETHAND | SA_NODEFER, &old->crash[i]);
  Install(SIGTSTP, OnSuspend, 0, &old->suspend);
}

void RestoreHandlers(const Handlers& old) {
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    sigaction(kEndingSignals[i], &old.ending[i], nullptr);
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &old.crash[i], nullptr);
  sigaction(SIGTSTP, &old.suspend, nullptr);
}

enum Pair : short { kPairLink = 1, kPairMatch, kPairAlert };

struct Look {
  bool colour = false;
  bool ascii = false;
};

attr_t Attributes(Style style, const Look& look, short* pair) {
  *pair = 0;
  switch (style) {
    case Style::kText: return A_NORMAL;
    case Style::kTitle:
    case Style::kStatus: return A_REVERSE;
    case Style::kAlert:
      if (look.colour) *pair = kPairAlert;
      return look.colour ? A_BOLD : A_REVERSE | A_BOLD;
    case Style::kLink:
      if (look.colour) *pair = kPairLink;
      return A_UNDERLINE;
    case Style::kLinkChosen: return A_REVERSE | A_UNDERLINE;
    case Style::kMatch:
      if (look.colour) *pair = kPairMatch;
      return look.colour ? A_NORMAL : A_STANDOUT | A_BOLD;
    // The match the search went to stands out from the others on screen,
    // with colours or without, as less and vim mark it.
    case Style::kMatchCurrent:
      if (look.colour) *pair = kPairMatch;
      return A_REVERSE | A_BOLD | A_UNDERLINE;
    case Style::kHeading: return A_BOLD;
    case Style::kDamaged:
      if (look.colour) *pair = kPairAlert;
      return look.colour ? A_NORMAL : A_BOLD | A_UNDERLINE;
    case Style::kSelected: return A_REVERSE;
    case Style::kFaint: return A_DIM;
  }
  return A_NORMAL;
}

void Draw(const CellGrid& grid, const Look& look, bool cursor, int cursor_x, int cursor_y) {
  for (int y = 0; y < grid.height() && y < LINES; ++y) {
    for (int x = 0; x < grid.width() && x < COLS; ++x) {
      const Cell& cell = grid.at(x, y);
      wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
      if (look.ascii) {
        text[0] = static_cast<wchar_t>(AsciiStandIn(cell.ch));
      } else if (wcwidth(text[0]) != 1) {
        text[0] = L'?';  // a character that would not take one cell
      }
      short pair;
      const attr_t attributes = Attributes(cell.style, look, &pair);
      cchar_t out;
      setcchar(&out, text, attributes, pair, nullptr);
      // The last cell of the screen cannot move the cursor on: ncurses
      // reports that, having drawn it.
      mvwadd_wch(stdscr, y, x, &out);
    }
  }
  if (cursor) {
    curs_set(1);
    wmove(stdscr, cursor_y, cursor_x);
  } else {
    curs_set(0);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

bool ToEvent(int kind, wint_t code, Event* event) {
  if (kind == OK) {
    switch (code) {
      case L'\r': case L'\n': *event = Event::Press(Key::kEnter); return true;
      case L'\t': *event = Event::Press(Key::kTab); return true;
      case 27: *event = Event::Press(Key::kEscape); return true;
      case 8: case 127: *event = Event::Press(Key::kBackspace); return true;
      default: *event = Event::Char(static_cast<char32_t>(code)); return true;
    }
  }
  static constexpr struct {
    int code;
    Key key;
  } kKeys[] = {
      {KEY_UP, Key::kUp},         {KEY_DOWN, Key::kDown},       {KEY_LEFT, Key::kLeft},
      {KEY_RIGHT, Key::kRight},   {KEY_PPAGE, Key::kPageUp},    {KEY_NPAGE, Key::kPageDown},
      {KEY_HOME, Key::kHome},     {KEY_END, Key::kEnd},         {KEY_ENTER, Key::kEnter},
      {KEY_BTAB, Key::kBackTab},  {KEY_BACKSPACE, Key::kBackspace}, {KEY_F(1), Key::kF1},
      {KEY_FIND, Key::kHome},     {KEY_SELECT, Key::kEnd},
  };
  for (const auto& k : kKeys)
    if (static_cast<int>(code) == k.code) {
      *event = Event::Press(k.key);
      return true;
    }
  if (static_cast<int>(code) == KEY_RESIZE) {
    *event = Event::Resize(COLS, LINES);
    return true;
  }
  if (static_cast<int>(code) == KEY_MOUSE) {
    MEVENT mouse;
    if (getmouse(&mouse) != OK) return false;
    if (mouse.bstate & BUTTON4_PRESSED) {
      *event = Event::Pointer(Mouse::kWheelUp, mouse.x, mouse.y);
    } else if (mouse.bstate & BUTTON5_PRESSED) {
      *event = Event::Pointer(Mouse::kWheelDown, mouse.x, mouse.y);
    } else if (mouse.bstate & (BUTTON1_CLICKED | BUTTON1_RELEASED)) {
      *event = Event::Pointer(Mouse::kClick, mouse.x, mouse.y);
    } else {
      return false;
    }
    return true;
  }
  return false;
}

// The modes that the program keeps for its whole run.
void SetModes() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // Between keys the loop looks at the signals' flags.
  wtimeout(stdscr, 200);
  mousemask(BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
  mouseinterval(0);
}

Look ChooseLook() {
  Look look;
  const char* charset = nl_langinfo(CODESET);
  look.ascii = charset == nullptr || std::strcmp(charset, "UTF-8") != 0;
  const char* no_colour = std::getenv("NO_COLOR");
  if ((no_colour == nullptr || *no_colour == '\0') && has_colors() && start_color() == OK &&
      use_default_colors() == OK) {
    look.colour = true;
    init_pair(kPairLink, COLOR_CYAN, -1);
    init_pair(kPairMatch, COLOR_BLACK, COLOR_YELLOW);
    init_pair(kPairAlert, COLOR_WHITE, COLOR_RED);
  }
  return look;
}

// Ctrl-Z: the terminal goes back to the shell while the program is
// stopped, and comes back redrawn when fg continues it.
void Suspend() {
  def_prog_mode();
  endwin();
  g_curses_on = 0;
  struct sigaction ours;
  Install(SIGTSTP, SIG_DFL, 0, &ours);
  raise(SIGTSTP);
  // Continued.
  sigaction(SIGTSTP, &ours, nullptr);
  reset_prog_mode();
  g_curses_on = 1;
  SetModes();
  clearok(curscr, TRUE);
}

}  // namespace

TerminalRun RunOnTerminal(Browser& browser) {
  TerminalRun run;
  // The terminal's character set is the locale's; the rest of the program
  // stays in the C locale.
  const char* before = setlocale(LC_CTYPE, nullptr);
  const std::string program_ctype = before ? before : "C";
  setlocale(LC_CTYPE, "");
  struct RestoreLocale {
    const std::string& ctype;
    ~RestoreLocale() { setlocale(LC_CTYPE, ctype.c_str()); }
  } restore_locale{program_ctype};
  FILE* keys = stdin;
  FILE* own_keys = nullptr;
  if (!isatty(STDIN_FILENO)) {
    own_keys = std::fopen("/dev/tty", "r");
    if (own_keys == nullptr) {
      run.error = "no terminal to read keys from";
      return run;
    }
    keys = own_keys;
  }
  g_tty_fd = fileno(keys);
  if (tcgetattr(g_tty_fd, &g_saved_modes) != 0) g_tty_fd = -1;
  g_ending_signal = 0;
  g_suspend = 0;
  Handlers old;
  InstallHandlers(&old);
  SCREEN* screen = newterm(nullptr, stdout, keys);
  if (screen == nullptr) {
    RestoreHandlers(old);
    if (own_keys) std::fclose(own_keys);
    const char* term = std::getenv("TERM");
    run.error = std::string("the terminal \"") + (term ? term : "") + "\" is unknown";
    return run;
  }
  // A terminal that cannot move its cursor cannot show a screen.
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    RestoreHandlers(old);
    if (own_keys) std::fclose(own_keys);
    run.error = "the terminal cannot move its cursor";
    return run;
  }
  run.started = true;
  g_curses_on = 1;
  set_escdelay(25);
  SetModes();
  const Look look = ChooseLook();
  browser.Handle(Event::Resize(COLS, LINES));
  bool changed = true;
  while (!browser.done() && g_ending_signal == 0) {
    if (changed) {
      int x = 0, y = 0;
      const bool cursor = browser.Cursor(&x, &y);
      Draw(browser.Render(), look, cursor, x, y);
    }
    changed = true;
    wint_t code = 0;
    const int kind = wget_wch(stdscr, &code);
    if (g_ending_signal != 0) break;
    if (g_suspend) {
      g_suspend = 0;
      Suspend();
      browser.Handle(Event::Resize(COLS, LINES));
      continue;
    }
    if (kind == ERR) {
      changed = false;  // the wait ran out with no key
      continue;
    }
    Event event;
    if (!ToEvent(kind, code, &event)) continue;
    if (event.kind == Event::Kind::kKey && event.key == Key::kChar && event.ch == 12)
      clearok(curscr, TRUE);  // Ctrl-L: everything is drawn anew
    browser.Handle(event);
  }
  run.signal = g_ending_signal;
  mousemask(0, nullptr);
  endwin();
  g_curses_on = 0;
  delscreen(screen);
  if (g_tty_fd >= 0) tcsetattr(g_tty_fd, TCSANOW, &g_saved_modes);
  RestoreHandlers(old);
  g_tty_fd = -1;
  if (own_keys) std::fclose(own_keys);
  return run;
}

}  // namespace qh
