// Splitting a help source into the lines the compiler reads, exactly as
// BufReadLine splits them, but from bytes that come in stretches of any
// size: where a stretch ends never changes a line.
//
// A line ends at CR, which takes one LF right after it along; a bare LF is
// an ordinary character. A line longer than the limit comes back in pieces
// of the limit's length; a piece that fills the limit ends before whatever
// follows, so a line of exactly the limit followed by CR LF gives an empty
// line after it. At the end of the source a last line needs no line end,
// and a Ctrl-Z that is the last character read into that line is dropped.
#ifndef QH_COMPILER_SOURCE_LINES_H_
#define QH_COMPILER_SOURCE_LINES_H_

#include <cstddef>
#include <cstdint>

#include "support/source_bytes.h"

namespace qh {

// How a line came to its end.
enum class LineEnd : uint8_t {
  kCrLf,       // CR LF
  kCr,         // a CR without LF
  kFull,       // the limit was reached; the line goes on in the next piece
  kEndOfFile,  // the end of the source (also after a CR that was its last byte)
};

struct SourceLineView {
  const uint8_t* chars = nullptr;  // valid until the next call of Next
  size_t length = 0;
  LineEnd end = LineEnd::kCrLf;
  // Where the line starts, counted from 1 as an editor counts lines: LF
  // and CR LF each end one, a lone CR does not. The pieces of a line that
  // was split share its number when no bare LF stands in them.
  uint64_t editor_line = 1;
};

class SourceLineReader {
 public:
  // Lines of at most max characters (1..255; the compiler uses 254). The
  // first line's editor line is first_editor_line: a reader that starts
  // inside a source counts on from where the part before it ends.
  explicit SourceLineReader(SourceBytes& source, size_t max, uint64_t first_editor_line = 1);
  SourceLineReader(const SourceLineReader&) = delete;
  SourceLineReader& operator=(const SourceLineReader&) = delete;

  enum class Result { kLine, kEnd, kError };
  // Takes the next line into *line: kLine; kEnd when the source holds no
  // further line; kError with the source's code in *code (the line is then
  // lost, as BufReadLine loses it).
  Result Next(SourceLineView* line, int* code);
  // The editor line at which the next line would start.
  uint64_t editor_line() const { return editor_line_; }

 private:
  // Makes sure a byte is at hand: 0 and true, 0 and false at the end of the
  // source, or an error code.
  int Fill(bool* have);
  // The characters gathered so far as a line ended by the end of the source.
  Result EndOfFile(SourceLineView* line, size_t stored, const uint8_t* chars);

  SourceBytes& source_;
  size_t max_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t at_ = 0;
  bool ended_ = false;
  uint64_t editor_line_ = 1;
  uint8_t line_[255];
};

}  // namespace qh

#endif  // QH_COMPILER_SOURCE_LINES_H_
