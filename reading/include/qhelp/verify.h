// The checker of a compiled help file: every way the file can differ from
// what qbuild writes, each with the byte position where it shows.
#ifndef QHELP_VERIFY_H_
#define QHELP_VERIFY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qh {

struct FileProblem {
  uint64_t position;  // byte position in the file
  std::string message;
};

// Damaged records beyond this many are counted, not listed: a length byte
// that is off makes every record after it look damaged.
inline constexpr size_t kMaxRecordProblems = 100;

struct VerifyResult {
  std::vector<FileProblem> problems;  // in order of position
  size_t more_record_problems = 0;    // damaged records not listed
  size_t chapters = 0;
  size_t records = 0;                 // whole line records found
};

// Checks the file: its size, the format tag, the header's Offset and
// LineCount, every chapter entry's title length, Offset and LineCount
// against the line records, and every line record (cut off by the end of
// the file, or one the packer never writes). The file is sound when no
// problem is found. 0, or the error code of a failing open or read (the
// result then holds what was found before it).
// The file is read through os, which in a program that routes its I/O
// through a Platform (or its tests, through the fault double) is that one.
int VerifyHelpFile(Platform& os, const std::string& name, VerifyResult* result);

// As above, through the system's own files.
int VerifyHelpFile(const std::string& name, VerifyResult* result);

}  // namespace qh

#endif  // QHELP_VERIFY_H_
