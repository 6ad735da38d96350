// Bold and colour in qhelp's results: only on a terminal that can show
// them, and never for a user who asked for none (NO_COLOR).
#ifndef QH_CLI_COLOUR_H_
#define QH_CLI_COLOUR_H_

#include <string_view>

#include "platform/platform.h"

namespace qh {

// True when results on os's console may carry SGR sequences: the console is
// a terminal, TERM names one other than "dumb", and NO_COLOR is unset or
// empty.
bool ColourWanted(Platform& os);

// Whether a command colours its results, as grep's --color=WHEN says:
// "always", "never", or "auto" (ColourWanted). false for any other WHEN.
bool ColourWhen(std::string_view when, Platform& os, bool* colour);

inline constexpr std::string_view kSgrBold = "\x1b[1m";
inline constexpr std::string_view kSgrPlain = "\x1b[m";

}  // namespace qh

#endif  // QH_CLI_COLOUR_H_
