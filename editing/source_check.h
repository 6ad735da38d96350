// The checker of a help source: reads it with qbuild's own rules (the
// compiler core) and tells where qbuild would lose, split or misplace
// text, or stop.
#ifndef QH_EDITING_SOURCE_CHECK_H_
#define QH_EDITING_SOURCE_CHECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qh {

struct SourceProblem {
  uint64_t line;  // from 1, counted as an editor does (see below); 0 for
                  // the file as a whole
  std::string message;
};

// Reads the source with the compiler core's line splitting (qbuild's
// limit of 254 characters) and reports:
//  - for the file as a whole (line 0): a name that qbuild cuts to 8 bytes,
//    a source that is its own compiled or scratch file, and a text that
//    looks like UTF-8 (valid multi-byte sequences and no other high bytes:
//    qbuild would show them as other characters);
//  - bare line feeds (a file with LF line ends gets one problem with a
//    command that converts it, and no other; a file that mixes them with
//    CR line ends gets the command at its first bare line feed), lines
//    over 254 characters, lines of exactly 254 (qbuild adds an empty line),
//    chapter names cut to 20 characters, duplicate chapter names (after the
//    cut), empty chapter names, form feeds that start no chapter (or, after
//    a split, one that starts a chapter inside a line), and the first
//    limit of qbuild that the source passes;
//  - last, for a file with bare line feeds or one that looks like UTF-8,
//    which qhelp build reads as a text, a line 0 with what a trial of that
//    reading found (editing/conversion_trial.h): the options of qhelp
//    build that compile it (and of qhelp source that convert it), how many
//    characters no option converts and where the first is, or what stops
//    the conversion or the compiler.
//
// Line numbers count line breaks as an editor does: LF and CR LF each end
// a line (a lone CR, which ends qbuild's line, does not); a line that
// qbuild splits keeps one number. Problems come in order of line, but for
// the trial's. 0, or the error code of a failing open or read (problems
// then hold what was found before it). When the C library fails the trial
// (library_failure, when given, then tells how), no trial line is added.
int CheckSource(Platform& os, const std::string& name, std::vector<SourceProblem>* problems,
                std::string* library_failure);

// "qbuild writes NAME.HLX through the scratch file NAME.HLC", and whether
// they exist and would be replaced.
std::string QbuildNamesNote(Platform& os, const std::string& name);

// The name as one word of a shell command: as it is when it is plain,
// otherwise in single quotes.
std::string ShellWord(const std::string& name);

// A command that gives every line of a file CR LF line ends. It can be run
// again on its own result, and on a file that has some CR LF ends already,
// without changing them.
std::string ConvertCommand(const std::string& name);

}  // namespace qh

#endif  // QH_EDITING_SOURCE_CHECK_H_
