/*
 * Settles whether results are coloured: a fixed word decides outright, and the automatic ones hand
 * the question to checks of the console and environment.
 */
#include "cli/colour.h"

#include <cstdlib>
#include <cstring>

namespace qh {

bool ColourWanted(Platform& os) {
  if (!os.ConsoleIsTerminal()) return false;
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && *no_colour != '\0') return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

bool ColourWhen(std::string_view when, Platform& os, bool* colour) {
  // GNU grep's words for them too.
  if (when == "always" || when == "yes" || when == "force") {
    *colour = true;
  } else if (when == "never" || when == "no" || when == "none") {
    *colour = false;
  } else if (when == "auto" || when == "tty" || when == "if-tty") {
    *colour = ColourWanted(os);
  } else {
    // *colour is still as the caller left it here, so test the result before reading it.
    return false;
  }
  return true;
}

}  // namespace qh
