// The compiler's rules, once for every front end (qbuild, qhelp build,
// qhelp check): which lines are chapter lines and what their names are,
// the index entries, the limits of the format, the packing of each line
// and the statistics. No console and no files here: the lines come in
// through SourceLineReader and what the compiler makes goes out through a
// CompilerOutput, so that each front end keeps its own I/O, its own
// messages and its own points of failure.
//
// The products, in the order a run makes them (see docs/format.md):
//   - one line record per source line, chapter lines included;
//   - at every chapter line, and once at the end, the pending IndexEntry;
//     the first is the placeholder (empty Title, Offset -1) that counts the
//     lines before the first chapter line;
//   - at the end, the header entry, which the front end writes over the
//     first entry.
#ifndef QH_COMPILER_HELP_COMPILER_H_
#define QH_COMPILER_HELP_COMPILER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compiler/line_packer.h"
#include "compiler/source_lines.h"
#include "shared/index_entry.h"

namespace qh {

// Limits of the format.
inline constexpr unsigned kMaxChapters = 2426;       // 27 x entries < 65536
inline constexpr unsigned kMaxChapterLines = 65535;  // LineCount is 16 bits
inline constexpr int64_t kMaxRecordBytes = INT32_MAX;  // Offset is 32 bits

// Where a run's products go. Each call returns 0 or a nonzero status of
// the front end's own (a status word, an error code), which ends the run.
class CompilerOutput {
 public:
  virtual ~CompilerOutput() = default;
  // The pending entry is complete: the next entry of the index.
  virtual int WriteEntry(const IndexEntry& entry) = 0;
  // A chapter line has begun chapter `number` (from 1). Its entry has just
  // been closed; the new entry's Offset is asked for next.
  virtual void ChapterStarted(uint32_t number) { (void)number; }
  // Where the next line record lands, counted in bytes from the first
  // record. Asked for at every chapter line.
  virtual int RecordPosition(int32_t* position) = 0;
  // One line record: its length byte and packed bytes, size bytes in all.
  virtual int WriteRecord(const uint8_t* record, size_t size) = 0;
};

// Why a run stopped.
enum class CompileStop {
  kNone,               // it did not
  kReadFailed,         // the source could not be read
  kEntryWriteFailed,   // CompilerOutput::WriteEntry failed
  kPositionFailed,     // CompilerOutput::RecordPosition failed
  kRecordWriteFailed,  // CompilerOutput::WriteRecord failed
  kTooManyChapters,    // a chapter line beyond kMaxChapters
  kTooManyChapterLines,  // a chapter of more than kMaxChapterLines lines
  kTooManyLines,       // more than kMaxChapterLines lines and no chapter line
  kRecordsTooLarge,    // the line records pass kMaxRecordBytes
};

// What a limit stop means, in a few words ("too many chapters (at most
// 2426)"); "" for the other stops.
std::string_view LimitText(CompileStop stop);

struct CompileStatus {
  CompileStop stop = CompileStop::kNone;
  int code = 0;        // the failing call's status, for the I/O stops
  // The line it stopped at, counted from 1 as the compiler counts lines
  // and as an editor does (SourceLineView::editor_line); for kTooManyLines
  // the first line past the limit; 0 when there is none.
  uint64_t line = 0;
  uint64_t editor_line = 0;
  bool ok() const { return stop == CompileStop::kNone; }
};

struct CompileStatistics {
  uint64_t lines = 0;        // line records
  uint32_t chapters = 0;     // chapter lines
  int64_t source_size = 0;   // each line's characters + 2 for its line end
  int64_t records_size = 0;  // the line records' bytes
  // The whole compiled help file: records and index.
  int64_t compiled_size() const {
    return records_size + static_cast<int64_t>(kEntrySize) * (chapters + 1);
  }
};

// A chapter line's name: its characters after the form feed up to the
// first blank, cut to 20 characters. *name_length, when given, receives
// the name's length before the cut.
std::string_view ChapterName(std::string_view chapter_line,
                             size_t* name_length = nullptr);

// True for a line that begins a chapter: not empty, a form feed first.
bool IsChapterLine(const uint8_t* chars, size_t length);

class HelpCompiler {
 public:
  explicit HelpCompiler(CompilerOutput& output) : output_(output) {}
  HelpCompiler(const HelpCompiler&) = delete;
  HelpCompiler& operator=(const HelpCompiler&) = delete;

  // Takes the next source line (at most kMaxLine characters). A
  // status that is not ok ends the run: nothing more may be added.
  CompileStatus AddLine(const SourceLineView& line);
  // The same for a line already packed, as threads that pack lines ahead
  // hand them in: record is its line record, the length byte L and
  // PackLine's L bytes of the line.
  CompileStatus AddPackedLine(const SourceLineView& line, const uint8_t* record);
  // The end of the source: checks the last limit and writes the last
  // pending entry.
  CompileStatus Finish();
  // The header entry of the index, once Finish succeeded: the format tag,
  // the index's size as Offset, the last chapter's LineCount.
  IndexEntry HeaderEntry() const;
  const CompileStatistics& statistics() const { return stats_; }

 private:
  CompileStatus Stop(CompileStop stop, int code = 0) const;
  // AddLine and AddPackedLine, once the record is made.
  CompileStatus Add(const SourceLineView& line, const uint8_t* record);
  // Closes the pending entry with the lines counted for it.
  int CloseEntry();

  CompilerOutput& output_;
  IndexEntry entry_ = Placeholder();
  uint32_t chapter_lines_ = 0;   // lines counted for the pending entry
  uint32_t chapter_number_ = 1;  // the next chapter line's number
  uint64_t editor_line_ = 0;     // of the line being added
  // The first line past the limit of a source without chapter lines.
  uint64_t over_line_ = 0;
  uint64_t over_editor_line_ = 0;
  CompileStatistics stats_;

  static IndexEntry Placeholder() {
    IndexEntry e;
    e.Offset = -1;
    return e;
  }
};

// The whole line loop: every line of reader through compiler, then Finish.
// Stops at the first status that is not ok (kReadFailed with the source's
// code when a line cannot be read).
CompileStatus CompileSource(SourceLineReader& reader, HelpCompiler& compiler);

}  // namespace qh

#endif  // QH_COMPILER_HELP_COMPILER_H_
