// qhelp, the companion tool of qbuild and qunbuild: lists, shows, searches
// and verifies compiled help files and checks help sources, for today's
// terminals (UTF-8, LF line ends, results on standard output, messages on
// standard error).
#ifndef QH_CLI_QHELP_DRIVER_H_
#define QH_CLI_QHELP_DRIVER_H_

#include <string>
#include <vector>

#include "cli/pager.h"
#include "platform/platform.h"

namespace qh {

inline constexpr int kQhelpOk = 0;
inline constexpr int kQhelpProblems = 1;  // found problems, no such chapter, no match
inline constexpr int kQhelpTrouble = 2;   // usage error, a file unreadable

// Runs qhelp on the arguments (without the program's name) and returns its
// exit code. Files and results go through os (its console is standard
// output; the file name "-" is standard input, os's OpenStandardInput);
// messages go to the console of errors, of which nothing else is used.
// No input is read that is the file os's console writes into.
// The commands that show text to read start pager, when one is given.
int RunQhelp(const std::vector<std::string>& args, Platform& os, Platform& errors,
             Pager* pager = nullptr);

}  // namespace qh

#endif  // QH_CLI_QHELP_DRIVER_H_
