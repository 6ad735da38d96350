// What the end-to-end tests of the three programs share: a fixture with a
// fresh working directory per test, file helpers, an independent model of
// how a help source splits into lines, a reader of compiled help files, a
// check of a compiled help file's index against its source, and the shim
// that gives a program a read that fails after some bytes came.
#ifndef QH_TESTS_E2E_SUPPORT_H_
#define QH_TESTS_E2E_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/run_program.h"

namespace qh::test {

// Where the programs and the shipped data are; CMake passes them in.
inline const std::string kQbuild = QH_QBUILD_BIN;
inline const std::string kQunbuild = QH_QUNBUILD_BIN;
inline const std::string kQhelp = QH_QHELP_BIN;
inline const std::string kIoShim = QH_IO_SHIM;
inline const std::string kTestdataDir = QH_TESTDATA_DIR;
inline const std::string kExamplesDir = QH_EXAMPLES_DIR;

inline const std::string kQbuildBanner = "Hypertext Compiler/Indexer 2.0\r\n";
inline const std::string kQunbuildBanner = "Hypertext De-compiler 2.0\r\n";

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
// Creates or replaces the file; false on failure.
bool WriteFile(const std::string& path, std::string_view bytes);
// The bytes of an annotated hex listing: pairs of hex digits, blanks and
// line ends between them ignored, '#' starting a comment to the line's end.
std::string HexListing(std::string_view listing);

// A file under testdata/ (a test failure and "" when it is missing), and a
// golden compiled help file from its hex listing testdata/NAME.HLX.hex.
std::string Testdata(const std::string& name);
std::string GoldenHelpFile(const std::string& name);

// The lines a help source yields when read with at most max characters a
// line: CR, CR LF or the end of the file ends a line; a bare LF is an
// ordinary character; a longer line is cut into pieces of max characters;
// a Ctrl-Z (26) last before the end of the file (or before a CR that is
// the file's last byte) is dropped; and what is left empty at the end
// yields no line.
std::vector<std::string> SplitLines(std::string_view source, size_t max = 254);
// Every line followed by CR LF: what qunbuild writes for these lines.
std::string JoinCrLf(const std::vector<std::string>& lines);
// A line that begins a chapter.
bool IsChapterLine(std::string_view line);

// A compiled help file taken apart by its layout, without judging it.
struct HelpEntry {
  std::string title;       // the Title's characters (at most 20)
  std::string title_rest;  // the Title bytes behind them
  int32_t offset = 0;
  uint16_t line_count = 0;
};
struct HelpFile {
  HelpEntry header;
  std::vector<HelpEntry> chapters;      // entries 1..N
  std::vector<std::string> records;     // packed bytes, without length byte
  std::vector<uint32_t> record_starts;  // counted from the first record
  std::string error;                    // why the bytes are no help file
};
HelpFile ParseHelpFile(std::string_view bytes);

// Checks a compiled help file against the source it was compiled from: the
// header entry, every chapter entry (name, Offset, LineCount), one record
// per line and nothing behind them, and each record's size and form (never
// longer than the line unless it is the raw form, empty only for the
// empty line). The records' codes are judged by decompiling, not here.
::testing::AssertionResult IndexMatchesSource(std::string_view source,
                                              std::string_view compiled);

// The statistics line for these sizes, with its line end.
std::string StatisticsLine(int64_t source_size, int64_t compiled_size);
// Everything qbuild writes to the console for a complete run on source
// whose compiled help file has compiled_size bytes.
std::string QbuildConsole(std::string_view source, int64_t compiled_size);

// True, with a note on standard output, when a run that was to be made as
// an unprivileged user could not start because that user cannot reach the
// program (a build tree inside a private home directory): the case is
// skipped then.
bool SkippedUnprivileged(const RunOptions& options, const RunResult& run,
                         const std::string& what);

// Options for a run as the unprivileged user, and for a run under a
// file-size limit of the given bytes.
RunOptions AsNobody();
RunOptions WithFileSizeLimit(uint64_t bytes);

// A fresh directory for each test, removed afterwards.
class E2eTest : public ::testing::Test {
 protected:
  E2eTest();
  ~E2eTest() override;

  // Empties the directory, for the next case of a table.
  void Fresh();
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, std::string_view bytes);
  // The file's bytes; a test failure and "" when it cannot be read.
  std::string Get(const std::string& name);
  bool Exists(const std::string& name) const;
  // The names in the directory (or its subdirectory sub), sorted.
  std::vector<std::string> Files(const std::string& sub = "") const;
  void MakeDir(const std::string& name);
  // A symbolic link name in the directory that points to target.
  void Symlink(const std::string& target, const std::string& name);
  // Lets the unprivileged user of RunOptions create files here.
  void OpenToEveryone();

  // Run a program in the test's directory (options.cwd is ignored).
  RunResult Qbuild(const std::vector<std::string>& args, RunOptions options = {});
  RunResult Qunbuild(const std::vector<std::string>& args, RunOptions options = {});
  RunResult Qhelp(const std::vector<std::string>& args, RunOptions options = {});
  RunResult Run(const std::string& binary, const std::vector<std::string>& args,
                RunOptions options = {});

  // Options that load the shim (tests/io_shim.cc) into a program run in the
  // test's directory, so that the Nth read of file there delivers at most
  // keep bytes, fewer than asked, and the next read of file fails with EIO:
  // a read that fails after some bytes came.
  RunOptions WithPartialRead(const std::string& file, int nth, long keep) const;
  // Options that load the shim with its settings ("QH_SHIM_...=value"),
  // looking at the files of the test's directory.
  RunOptions WithShim(const std::vector<std::string>& settings) const;

  std::string dir_;
};

}  // namespace qh::test

#endif  // QH_TESTS_E2E_SUPPORT_H_
