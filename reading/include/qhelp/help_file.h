// Reading compiled help files (".HLX", see docs/format.md): the index, the
// chapters, and the lines of any part of the file with what is wrong with
// each.
//
// A file is read in sections. Section 0 is the lines before the first
// chapter (in a file without chapters, every line); section k, for
// 1 <= k <= N, is chapter k. Opening reads the index only; reading a
// section reads that section's line records only, so the cost of a call
// does not grow with the file.
//
// Texts come as the file holds them, in code page 437 (display.h turns
// them into UTF-8). Nothing here prints, throws or ends the program: every
// call that reads returns 0 or an error code: the system's (an errno value)
// or, from 4096 on, one of the library's own. ReadErrorText says which.
#ifndef QHELP_HELP_FILE_H_
#define QHELP_HELP_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

// Why a file could not be opened as a compiled help file.
struct OpenError {
  enum class Kind {
    kNone,
    kSystem,    // the system refused to open or read it: see code
    kTooShort,  // shorter than the header entry (27 bytes)
    kBadIndex,  // the header's Offset cannot be the size of an index
  };
  Kind kind = Kind::kNone;
  int code = 0;         // kSystem: the system's error code
  bool reading = false;  // kSystem: the file was opened, the reading of its index failed
  std::string message;  // one line, without the file's name
  // What was learnt before it failed: the file's size (kTooShort,
  // kBadIndex) and whether its header holds the format tag (kBadIndex).
  uint64_t size = 0;
  bool tagged = false;
};

// A chapter as its index entry gives it.
struct Chapter {
  size_t number = 0;        // 1..N, its place in the index
  std::string name;         // the entry's Title: 0..20 bytes, code page 437
  int32_t offset = 0;       // the entry's Offset, counted from the first line record
  uint16_t line_count = 0;  // the entry's LineCount
  // Where its first line record stands in the file: the header's Offset
  // plus offset. Meaningful only when inside is set (offset is not
  // negative and the position lies inside the file).
  uint64_t position = 0;
  bool inside = false;
};

// What is wrong with one line record.
enum class LineDamage {
  kNone,
  kTableNumber,      // the first nibble names no table (12..15)
  kCutCode,          // the record ends inside a code
  kTooManyChars,     // the codes give more characters than a line holds
  kPackedTooLong,    // a packed form longer than its line (stored raw by the packer)
  kNotPackerCoding,  // decodes, but is not the record the packer writes
  kCutOff,           // the file ends inside the record
};

// One line of the file, decoded from its line record.
struct Line {
  // The characters as the decompiler writes them (code page 437, no line
  // end). A damaged record gives what the decompiler makes of it; a record
  // cut off by the end of the file gives nothing.
  std::string bytes;
  uint64_t position = 0;  // byte position of the record's length byte
  size_t section = 0;     // the section it belongs to
  size_t number = 0;      // its place in that section, from 0
  LineDamage damage = LineDamage::kNone;
  std::string problem;    // what is wrong, in words; empty when sound

  bool sound() const { return damage == LineDamage::kNone; }
};

// Called for each line in order; returning false stops the reading.
using LineVisitor = std::function<bool(const Line&)>;

// How a section's reading ended.
enum class SectionEnd {
  kWhole,     // every line the section should hold was read (or visit stopped)
  kCutShort,  // the file ended before the chapter's LineCount lines
  kOutside,   // the chapter's Offset lies outside the line records
};

// One line of text for an error code that a call returned.
std::string ReadErrorText(int code);

class HelpFileImpl;

class HelpFile {
 public:
  // Opens the file at path read-only and reads its index (at most 64 KiB).
  // nullptr when it cannot be opened or holds no readable index; *error
  // then says why.
  static std::unique_ptr<HelpFile> Open(const std::string& path, OpenError* error);

  explicit HelpFile(std::unique_ptr<HelpFileImpl> impl);
  ~HelpFile();
  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;

  // The header entry.
  uint64_t size() const;                 // bytes in the file
  std::string_view header_title() const; // the format tag in a finished file
  bool tagged() const;                   // header_title() is the format tag
  int32_t records_at() const;            // the header's Offset: the first line record
  uint16_t header_line_count() const;    // the header's LineCount

  // Chapter k is chapters()[k - 1].
  const std::vector<Chapter>& chapters() const;
  size_t section_count() const { return chapters().size() + 1; }

  // Reads the lines of a section, from its line first (from 0) on, and
  // hands each to visit until visit returns false or the section ends.
  // *end (may be null) tells how it ended. 0 or the system's error code.
  int ReadSection(size_t section, size_t first, const LineVisitor& visit,
                  SectionEnd* end = nullptr);

  // Reads as ReadSection does, but count lines at most, from line first
  // on, asking the system for no more bytes than those lines can take up
  // (a line record is at most 256 bytes): the chapter lines of all the
  // chapters cost one small read each.
  int ReadSectionLines(size_t section, size_t first, size_t count, const LineVisitor& visit,
                       SectionEnd* end = nullptr);

  // Where the records of a section's lines 0, every, 2 * every, ... begin
  // (every from 1), found by walking its records without decoding them,
  // up to the section's end or the end of the file (where the file ends
  // before such a line, the last start may be the end of the file). With
  // them a long section can be read in parts, side by side, by
  // ReadSectionAt. 0 or the system's error code.
  int LineStarts(size_t section, size_t every, std::vector<uint64_t>* starts);

  // Reads as ReadSection(section, first, ...) does, beginning at position,
  // where LineStarts found the record of line first, without walking the
  // lines before it again.
  int ReadSectionAt(size_t section, size_t first, uint64_t position, const LineVisitor& visit,
                    SectionEnd* end = nullptr);

  // The number of lines in a section: a chapter's LineCount, or for
  // section 0 the records before the first chapter (which are walked).
  int SectionLines(size_t section, size_t* count);

  // Reads every line record of the file in order, from the first to the
  // last, each labelled with the section whose records it lies among.
  // 0 or the system's error code.
  int ReadAll(const LineVisitor& visit);

  // Another HelpFile over this one's open file and index, for reading on
  // another thread at the same time: nothing is opened (by its name or
  // otherwise) or read again, every read of either is by position, so the
  // two always read the same file. It must not outlive this one.
  std::unique_ptr<HelpFile> Clone() const;

 private:
  // The library's own readers reach the insides (reading/help_file_impl.h).
  friend HelpFileImpl& ImplOf(HelpFile& file);

  // Reads the records of section from position (null: its first record),
  // the record of line number, handing lines from first on, count at most,
  // to visit.
  int ReadSectionFrom(size_t section, size_t number, const uint64_t* position, size_t first,
                      size_t count, const LineVisitor& visit, SectionEnd* end);

  std::unique_ptr<HelpFileImpl> impl_;
};

}  // namespace qh

#endif  // QHELP_HELP_FILE_H_
