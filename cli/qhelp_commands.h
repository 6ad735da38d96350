// The commands of qhelp that read compiled help files and help sources,
// once their arguments are known. Each returns qhelp's exit code (see
// qhelp_driver.h).
#ifndef QH_CLI_QHELP_COMMANDS_H_
#define QH_CLI_QHELP_COMMANDS_H_

#include <memory>
#include <string>
#include <string_view>

#include "cli/command_args.h"
#include "cli/pager.h"
#include "platform/platform.h"
#include "qhelp/help_file.h"
#include "qhelp/lookup.h"
#include "support/counted.h"

namespace qh {

// Results go to the console of os, messages to the console of errors.
// Files are read through os, where "-" is standard input.
struct Streams {
  Platform& os;
  Platform& errors;
  Pager* pager = nullptr;  // none: results are never paged

  void Out(std::string_view text) { os.ConsoleWrite(text); }
  // A message line "qhelp: TEXT", made safe for a terminal. Results written
  // so far come first.
  void Message(std::string_view text);
  // Lines of a message as they are (see WriteMessageLines), after the
  // results written so far.
  void MessageLines(std::string_view text);
  // From here on the results may go through the pager.
  void Page() {
    if (pager != nullptr) pager->Start();
  }
};

// Of two exit codes, the one that tells more: trouble (2) over problems
// (1) over success (0).
int WorseExit(int a, int b);

// Tells that reading file failed with the system's error code, and returns
// the exit code for it (2).
int CannotRead(Streams& io, const std::string& file, int code);

// Tells why a compiled help file could not be opened, and returns the exit
// code for it: 2 when the system refused to open or read it, 1 when it
// holds no readable index.
int OpenFailure(Streams& io, const std::string& file, const OpenError& error);

// Opens a compiled help file for a command. nullptr after a message that
// names the file, with *exit set: 2 when the system refused to open or
// read it, 1 when it holds no readable index.
std::unique_ptr<HelpFile> OpenForCommand(Streams& io, const std::string& file, int* exit);

// Looks up the chapter that typed names (by LookUpChapter's rules): true
// with *found set, or false after a message that names the file (an
// ambiguous name lists the chapters it fits, a miss the nearest names) with
// *exit set to 1.
bool FindChapterForCommand(Streams& io, const std::string& file, const HelpFile& help,
                           const std::string& typed, ChapterLookup* found, int* exit);

// The header and the table of chapters of each file.
int ListCommand(Streams& io, const CommandArgs& args);
// The lines of one chapter of a file (see the command's help), through the
// pager unless --no-pager.
int ShowCommand(Streams& io, const CommandArgs& args);
// Every problem of each compiled help file, "FILE: byte N: message".
int VerifyCommand(Streams& io, const CommandArgs& args);
// Every problem of a help source, "SOURCE:LINE: message".
int CheckCommand(Streams& io, const std::string& source);

}  // namespace qh

#endif  // QH_CLI_QHELP_COMMANDS_H_
