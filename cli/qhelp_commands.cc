/*
 * Runs the verify and check commands and holds the helpers by which commands report a failure and
 * pick an exit code. Results go out through io.Out and complaints through Streams::Message, which
 * flushes the results first. The exit codes rise with gravity, so the codes of several files are
 * merged by taking the larger. A system failure to open or read gives 2, while damage found in a
 * file or problems found in a source give 1.
 */
#include "cli/qhelp_commands.h"

#include <vector>

#include "cli/message_lines.h"
#include "cli/qhelp_driver.h"
#include "cli/shown_names.h"
#include "editing/source_check.h"
#include "platform/error_codes.h"
#include "platform/standard_input.h"
#include "qhelp/display.h"
#include "qhelp/help_file_on.h"
#include "qhelp/verify.h"

namespace qh {

int CannotRead(Streams& io, const std::string& file, int code) {
  io.Message(ShownName(file) + ": cannot read: " + ErrorText(code));
  return kQhelpTrouble;
}

void Streams::Message(std::string_view text) { MessageLines("qhelp: " + std::string(text)); }

void Streams::MessageLines(std::string_view text) {
  // Flushing the results first keeps them above the message when both streams reach the same
  // terminal; the flush of errors below shows the message at once.
  os.ConsoleFlush();
  WriteMessageLines(errors, text);
  errors.ConsoleFlush();
}

int WorseExit(int a, int b) { return a > b ? a : b; }

int OpenFailure(Streams& io, const std::string& file, const OpenError& error) {
  if (error.kind == OpenError::Kind::kSystem) {
    io.Message(ShownName(file) + (error.reading ? ": cannot read: " : ": cannot open: ") +
               error.message);
    return kQhelpTrouble;
  }
  io.Message(ShownName(file) + ": " + error.message + " (qhelp verify tells more)");
  return kQhelpProblems;
}

std::unique_ptr<HelpFile> OpenForCommand(Streams& io, const std::string& file, int* exit) {
  OpenError error;
  std::unique_ptr<HelpFile> opened = OpenHelpFileOn(io.os, file, &error);
  *exit = opened != nullptr ? kQhelpOk : OpenFailure(io, file, error);
  return opened;
}

namespace {

int VerifyOne(Streams& io, const std::string& file) {
  const std::string name = ShownName(file);
  VerifyResult result;
  const int code = VerifyHelpFile(io.os, file, &result);
  for (const FileProblem& p : result.problems)
    io.Out(name + ": byte " + std::to_string(p.position) + ": " + p.message + "\n");
  if (result.more_record_problems > 0)
    io.Out(name + ": and " + Counted(result.more_record_problems, "more damaged line record") +
           "\n");
  // Problems found before the read failed are already written by now. Only the closing verdict is
  // withheld, as the file was not read through.
  if (code != 0) return CannotRead(io, file, code);
  const size_t total = result.problems.size() + result.more_record_problems;
  if (total > 0) {
    io.Out(name + ": damaged: " + Counted(total, "problem") + "\n");
    return kQhelpProblems;
  }
  io.Out(name + ": sound: " + Counted(result.chapters, "chapter") + ", " +
         Counted(result.records, "line record") + "\n");
  return kQhelpOk;
}

}  // namespace

int VerifyCommand(Streams& io, const CommandArgs& args) {
  int exit = kQhelpOk;
  // A bad file does not stop the loop: files that give 0, 1, 2 and 0 end in exit code 2.
  for (const std::string& file : args.operands) exit = WorseExit(exit, VerifyOne(io, file));
  return exit;
}

int CheckCommand(Streams& io, const std::string& source) {
  std::vector<SourceProblem> problems;
  std::string library_failure;
  const int code = CheckSource(io.os, source, &problems, &library_failure);
  // What a check that could not read the whole source found tells nothing
  // of the source: a line cut by the failure is no problem of it.
  if (code != 0) return CannotRead(io, source, code);
  const std::string name = ShownName(source);
  // Standard input has no file name from which the names of qbuild's outputs could be told.
  if (source != kStandardInputName) io.Out(name + ": " + QbuildNamesNote(io.os, source) + "\n");
  for (const SourceProblem& p : problems)
    io.Out(name + ":" + (p.line > 0 ? std::to_string(p.line) + ":" : "") + " " + p.message +
           "\n");
  // Tested after the problems are printed but before they decide the code, so trouble (2) outranks
  // the 1 they would give.
  if (!library_failure.empty()) {
    io.Message(name + ": cannot try the conversion: " + library_failure);
    return kQhelpTrouble;
  }
  if (!problems.empty()) return kQhelpProblems;
  io.Out(name + ": no problems found\n");
  return kQhelpOk;
}

}  // namespace qh
