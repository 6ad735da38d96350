// The checker of a help source: reads it exactly as qbuild does and tells
// where qbuild would lose, split or misplace text, or stop.
#ifndef QH_QHELP_SOURCE_CHECK_H_
#define QH_QHELP_SOURCE_CHECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qh {

struct SourceProblem {
  uint64_t line;  // from 1, counted as an editor does (see below)
  std::string message;
};

// Reads the source through BufFile and BufReadLine with qbuild's limit of
// 254 characters and reports: bare line feeds (a file with LF line ends
// gets one problem with the command that converts it, and no other),
// lines over 254 characters, lines of exactly 254 (qbuild adds an empty
// line), chapter names cut to 20 characters, duplicate chapter names (after
// the cut), empty chapter names, form feeds that start no chapter (or, after
// a split, one that starts a chapter inside a line), and the first limit of
// qbuild that the source passes.
//
// Line numbers count line breaks as an editor does: CR LF, a lone CR and a
// lone LF each end a line; a line that qbuild splits keeps one number.
// Problems come in order of line. 0, or the error code of a failing open or
// read (problems then hold what was found before it).
int CheckSource(Platform& os, const std::string& name,
                std::vector<SourceProblem>* problems);

// The command that gives a file with LF line ends CR LF line ends.
std::string ConvertCommand(const std::string& name);

}  // namespace qh

#endif  // QH_QHELP_SOURCE_CHECK_H_
