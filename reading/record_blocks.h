// Line records read in blocks of whole records, from a position on,
// straight from the system in pieces of a chosen size: the reading of a
// stretch of the file whose records are decoded side by side, or one at a
// time. The bytes read behind a block's last whole record begin the next
// block.
#ifndef QH_READING_RECORD_BLOCKS_H_
#define QH_READING_RECORD_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qhelp/line_records.h"
#include "reading/help_file.h"

namespace qh {

class RecordBlockReader {
 public:
  // Reads file, which must outlive the reader, in pieces of up to piece
  // bytes (at least 256, so that each piece adds a whole record).
  RecordBlockReader(HelpFileReader& file, size_t piece) : file_(file), piece_(piece) {}

  // Moves to position, where the records begin. While stop lies ahead, no
  // read goes past it: a stretch whose end the index tells (a chapter's
  // records end where the next chapter's begin) is read without a byte
  // behind it. Records that run on past stop, as a damaged file's may, are
  // read on in whole pieces. 0 or an error code. The file may be read
  // elsewhere between the calls of Next.
  int Start(uint64_t position, uint64_t stop = UINT64_MAX);
  // Fills block with the records that follow, whole: it reads until it
  // holds max_records whole records (at least 1), or a whole record and
  // max_bytes bytes or more (those carried over from the last block among
  // them), or a whole record and has read up to stop, or the file ends,
  // and takes up to max_records of the whole records among them. Each
  // read asks for piece bytes, or for fewer (down to 256) when fewer make
  // up max_bytes, and never for more than reach stop while it lies ahead.
  // An empty block only at the end. 0 or an error code, after which
  // nothing more can be read.
  int Next(size_t max_records, size_t max_bytes, RecordBlock* block);
  // After Next gave an empty block: true with *cut set when the file ends
  // inside a record.
  bool CutOff(CutRecord* cut) const;
  // Where the record after the last block begins, and its number among
  // the records from Start's position.
  uint64_t position() const { return position_; }
  uint64_t number() const { return number_; }

 private:
  HelpFileReader& file_;
  const size_t piece_;
  uint64_t position_ = 0;  // of the next whole record
  uint64_t read_at_ = 0;   // of the next byte to read
  uint64_t stop_ = UINT64_MAX;
  uint64_t number_ = 0;    // of the next whole record, from 0
  std::vector<uint8_t> carry_;  // the bytes read behind the last block
  bool end_ = false;       // a read found the end of the file
};

}  // namespace qh

#endif  // QH_READING_RECORD_BLOCKS_H_
