// How qhelp build reads a source that it is given without --bytes or
// --utf8: a DOS help source (CR LF line ends, and no valid UTF-8 beyond
// ASCII: what every DOS source with drawing characters is) as qbuild reads
// its bytes, and any other text (one with bare LF line ends, or UTF-8 with
// characters outside ASCII) as qhelp source reads it.
#ifndef QH_EDITING_SOURCE_READING_H_
#define QH_EDITING_SOURCE_READING_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/source_bytes.h"

namespace qh {

// What a look at every byte of a source finds, stretch by stretch. It
// looks at 64 bytes at a time, as bit masks of the line feeds, carriage
// returns, form feeds and bytes above 0x7F.
class SourceLook {
 public:
  void Take(const uint8_t* data, size_t n);
  // The end of the source.
  void Finish();

  // True for a DOS help source: no bare line feed, and not UTF-8 with
  // characters outside ASCII.
  bool IsDosSource() const { return bare_line_feeds_ == 0 && !(utf8_ && beyond_ascii_ > 0); }
  // The text as a person means it, for a message: "UTF-8 text with LF line
  // ends", "... with LF and CR LF line ends", "... with CR LF line ends".
  std::string Description() const;

  uint64_t bare_line_feeds() const { return bare_line_feeds_; }
  uint64_t crlf_ends() const { return crlf_ends_; }
  // Characters outside ASCII, while the text is UTF-8.
  uint64_t beyond_ascii() const { return beyond_ascii_; }
  // Every byte above 0x7F so far is part of a valid UTF-8 sequence.
  bool utf8() const { return utf8_; }
  // The chapter lines of the bytes as the compiler reads them
  // (SourceLineReader with 254 characters a line, compiler/source_lines.h):
  // the lines that begin with a form feed, the pieces of a longer line
  // among them. Only for a DOS source is this what compiling its bytes
  // meets.
  uint64_t chapter_lines() const { return chapter_lines_; }

 private:
  void TakeUtf8(const uint8_t* data, size_t n);
  // The 64 bytes at data, whose masks are given.
  void TakeBlock(const uint8_t* data, uint64_t lf, uint64_t cr, uint64_t ff, uint64_t high);
  // Bytes one at a time: the stretch's last bytes, and a block in which a
  // line reaches the compiler's limit.
  void TakeBytes(const uint8_t* data, size_t n);

  uint64_t bare_line_feeds_ = 0;
  uint64_t crlf_ends_ = 0;
  uint64_t beyond_ascii_ = 0;
  bool utf8_ = true;
  bool after_cr_ = false;  // the last byte taken was a CR
  // The compiler's lines: the next byte that is no line feed swallowed
  // after a CR begins a line; else the characters of the line so far.
  bool line_begins_ = true;
  size_t line_chars_ = 0;
  uint64_t chapter_lines_ = 0;
  uint8_t carry_[4];       // the start of a sequence that the stretch cut
  size_t carried_ = 0;
};

// Takes every byte of source into *look. 0, or the source's error code.
int LookAtSource(SourceBytes& source, SourceLook* look);

}  // namespace qh

#endif  // QH_EDITING_SOURCE_READING_H_
