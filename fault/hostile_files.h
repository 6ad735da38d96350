// Damaged and hostile compiled help files, each with what qunbuild must make
// of it. The fault tests run qunbuild on every one of them: in-process on
// the in-memory platform, as the real program, and under valgrind; and
// qhelp's checker must find fault with every one.
#ifndef QH_FAULT_HOSTILE_FILES_H_
#define QH_FAULT_HOSTILE_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace qh {

inline constexpr char kQunbuildBanner[] = "Hypertext De-compiler 2.0\r\n";
inline constexpr char kQunbuildReadError[] = "Error reading input file.";

struct HostileFile {
  std::string name;     // unique, letters, digits and '_' followed by ".HLX"
  std::string bytes;    // the whole file
  std::string why;      // what is wrong with it, in a few words
  int exit_code;        // qunbuild's exit code: 0 or 1
  std::string message;  // the message line after the banner ("" for none)
  // The output file, exactly: with exit 1 what the flushes of the output
  // before the failure passed on (what its buffer still held is lost).
  std::string output;
};

// The help source that the damaged files come from: a few chapters, lines
// before the first one, box drawing, runs, NULs, raw-form lines, a 255-byte
// record and a last line without a line end.
std::string HostileSampleSource();

// That source compiled by qbuild: an intact compiled help file.
std::string HostileSampleCompiled();

// What qunbuild writes for HostileSampleCompiled(): the source's lines,
// each ended by CR LF.
std::string HostileSampleText();

// Every hostile file, in a fixed order, the same on every call and every
// machine: every truncation of the sample, header Offsets -1, 0, 1, 26,
// the size, size + 1, 0x7FFFFFFF and 0x80000000, files shorter than 27
// bytes, a length byte as the last byte, table numbers 12 to 15, run codes
// and table codes giving more than 255 characters, codes cut off by the end
// of their record, random bytes from a fixed seed, and the files that a
// qbuild which took a failing read for the end of its scratch file, or
// which did not see that its compiled file was its scratch file, left with
// exit 0. None of them is a sound compiled help file.
std::vector<HostileFile> HostileFiles();

// What qunbuild must do with any file, worked out from the layout alone:
// the exit code and the output file, exactly.
struct QunbuildOutcome {
  int exit_code;
  std::string output;
};
QunbuildOutcome ExpectQunbuild(const std::string& file);

// The line that a record of L bytes must give, from the reference coder
// (not the unpacker under test): table numbers 12..15 give the empty line,
// a code cut off by the record's end gives nothing, characters beyond the
// 255th are dropped.
std::string ReferenceLine(const uint8_t* record, size_t L);

}  // namespace qh

#endif  // QH_FAULT_HOSTILE_FILES_H_
