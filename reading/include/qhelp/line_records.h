// Reading a compiled help file as the decompiler reads it: the header
// entry, then every line record from the header's Offset to the end of the
// file, whatever the rest of the index holds, in blocks of whole records.
// For programs that take in a whole file in file order and decode its
// records side by side (a conversion to text); HelpFile (help_file.h)
// reads a file by its sections.
//
// Every call that reads returns 0 or an error code, as HelpFile's do
// (ReadErrorText says which).
#ifndef QHELP_LINE_RECORDS_H_
#define QHELP_LINE_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "qhelp/help_file.h"

namespace qh {

// What the header entry says of the line records.
struct RecordsHeader {
  enum class State {
    kSound,      // the records begin at the header's Offset
    kTooShort,   // the file is shorter than the header entry: no header, no records
    // The Offset cannot be the size of an index (problem says why). A
    // negative one leaves no record to be found; from any other the
    // decompiler reads the records all the same.
    kBadOffset,
  };
  State state = State::kSound;
  int32_t offset = 0;    // the header's Offset (not for kTooShort)
  bool tagged = false;   // the header's Title is the format tag
  std::string problem;   // kTooShort, kBadOffset: one line, without the file's name
};

// A run of whole line records as the file holds them: each one its length
// byte, then that many bytes.
struct RecordBlock {
  // The records are the first `size` bytes. The vector keeps its length
  // from one block to the next, so that a block's memory is used again.
  std::vector<uint8_t> bytes;
  size_t size = 0;
  size_t count = 0;       // records in it
  uint64_t position = 0;  // byte position of its first record in the file
  uint64_t number = 0;    // of its first record among the file's, from 0
};

// A line record that the end of the file cuts off.
struct CutRecord {
  uint64_t position = 0;  // of its length byte
  uint64_t number = 0;    // among the file's records, from 0
  size_t length = 0;      // the bytes its length byte asks for
  size_t present = 0;     // of those, the bytes that are there
};

// The most characters that a line record gives.
inline constexpr size_t kMaxRecordText = 255;

// Decodes one line record (its length byte, then its bytes) into text,
// which holds at least kMaxRecordText bytes, as HelpFile's reads do, and
// returns the line's length. *damage tells what is wrong with the record;
// *problem says it in words (empty when it is sound). Safe to call from
// several threads at once.
size_t DecodeLineRecord(const uint8_t* record, uint8_t* text, LineDamage* damage,
                        std::string* problem);
// The same into line's bytes, damage and problem; its position, section
// and number stay as they are.
void DecodeLineRecord(const uint8_t* record, Line* line);

class LineRecordReader {
 public:
  // Reads the system's files.
  LineRecordReader();
  // Reads through os, which must outlive the reader.
  explicit LineRecordReader(Platform& os);
  ~LineRecordReader();
  LineRecordReader(const LineRecordReader&) = delete;
  LineRecordReader& operator=(const LineRecordReader&) = delete;

  // Opens the file at path read-only and learns its size; reads nothing.
  // 0 or an error code.
  int Open(const std::string& path);
  // Bytes in the open file.
  uint64_t size() const;
  // True when name names the open file as well (under a link or another
  // spelling of its name): a program can refuse to write over its input.
  bool IsFile(const std::string& name);

  // Reads the header entry. 0 or an error code.
  int ReadHeader(RecordsHeader* header);
  // Moves to the first line record, at the header's Offset (which
  // ReadHeader found, and not negative). 0 or an error code.
  int GoToRecords();
  // Fills block with the next max_records records (at least 1), or with
  // those up to the end of the file; an empty block (count 0) only at the
  // end. 0 or an error code, after which nothing more can be read.
  int ReadBlock(size_t max_records, RecordBlock* block);
  // The same, the block ending after max_bytes bytes of records or more
  // (at least one record) when max_records come later; each read asks for
  // no more than makes up max_bytes.
  int ReadBlock(size_t max_records, size_t max_bytes, RecordBlock* block);
  // After ReadBlock gave an empty block: true with *cut set when the file
  // ends inside a record (which the blocks left out).
  bool CutOff(CutRecord* cut) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qh

#endif  // QHELP_LINE_RECORDS_H_
