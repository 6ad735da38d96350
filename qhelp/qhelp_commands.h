// The four commands of qhelp, once their arguments are known. Each returns
// qhelp's exit code (see qhelp_driver.h).
#ifndef QH_QHELP_QHELP_COMMANDS_H_
#define QH_QHELP_QHELP_COMMANDS_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qh {

// Results go to the console of os, messages to the console of errors.
struct Streams {
  Platform& os;
  Platform& errors;

  void Out(std::string_view text) { os.ConsoleWrite(text); }
  // A message line "qhelp: TEXT". Results written so far come first.
  void Message(std::string_view text);
};

// The header and the table of chapters.
int ListCommand(Streams& io, const std::string& file);
// The lines of one chapter, chosen by name or as "#N"; raw gives the exact
// bytes with CR LF, otherwise UTF-8 with LF.
int ShowCommand(Streams& io, const std::string& file, const std::string& chapter,
                bool raw);
// Every problem of a compiled help file, "FILE: byte N: message".
int VerifyCommand(Streams& io, const std::string& file);
// Every problem of a help source, "SOURCE:LINE: message".
int CheckCommand(Streams& io, const std::string& source);

}  // namespace qh

#endif  // QH_QHELP_QHELP_COMMANDS_H_
