// The thin layer between the browser's model and a real terminal, over
// ncursesw: keys, mouse and resizes in as events, the rendered grid out as
// cells. It runs on the alternate screen and always gives the terminal
// back as it found it: after q, on SIGINT, SIGTERM, SIGHUP and SIGQUIT, and
// on a crash; Ctrl-Z suspends it and fg brings it back redrawn.
#ifndef QH_BROWSER_TERMINAL_H_
#define QH_BROWSER_TERMINAL_H_

#include <string>

#include "browser/browser.h"

namespace qh {

struct TerminalRun {
  bool started = false;  // false: error says why the terminal cannot be used
  std::string error;
  int signal = 0;        // the signal that ended the run, 0 after q
};

// Runs browser on the terminal of standard output (keys from standard
// input, or from /dev/tty when that is no terminal) until q or a signal
// that ends programs. Colours unless NO_COLOR is set or the terminal has
// none; ASCII stand-ins for the drawing characters unless the character
// set of the environment's locale (LC_ALL, LC_CTYPE, LANG) is UTF-8.
TerminalRun RunOnTerminal(Browser& browser);

}  // namespace qh

#endif  // QH_BROWSER_TERMINAL_H_
