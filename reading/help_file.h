// Reading a compiled help file (see shared/index_entry.h for its layout)
// through the platform's files, by position: the index at once, the line
// records from any position on.
#ifndef QH_READING_HELP_FILE_H_
#define QH_READING_HELP_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bufio/short_string.h"
#include "platform/platform.h"
#include "shared/index_entry.h"

namespace qh {

// The largest index the format allows: 27 x entries stays below 65536.
inline constexpr int32_t kMaxIndexSize = 65535 / kEntrySize * kEntrySize;

class HelpFileReader {
 public:
  // Bytes asked of the system at a time by Read and ReadRecord, at the
  // file's start or at the last move, as a C library stream reads.
  static constexpr size_t kReadAhead = 32 * 1024;

  explicit HelpFileReader(Platform& os) : os_(os) {}
  // Closes the file that Open opened.
  ~HelpFileReader();
  HelpFileReader(const HelpFileReader&) = delete;
  HelpFileReader& operator=(const HelpFileReader&) = delete;

  // Opens the file for reading only and learns its size. 0 or an error
  // code.
  int Open(const std::string& name);
  // Reads the file that other has open, of the size it learnt, instead:
  // every read is by position, so that readers on several threads share
  // one open file and none of them moves another's place. other keeps the
  // file open and must outlive this reader.
  void Share(const HelpFileReader& other);
  uint32_t size() const { return size_; }
  // Moves to a byte position (no read, no call of the system). 0 or an
  // error code.
  int Seek(uint32_t position);
  // Reads up to n bytes through the read-ahead; *got is how many came
  // (fewer only at the end of the file). 0 or an error code.
  int Read(void* buffer, size_t n, size_t* got);
  // Reads up to n bytes at a byte position straight from the system, past
  // the read-ahead, so that the bytes read are the bytes asked for; *got is
  // how many came (fewer only at the end of the file). The next Read goes
  // on behind them. 0 or an error code.
  int ReadAt(uint32_t position, void* buffer, size_t n, size_t* got);
  // The position of the next byte to read.
  uint64_t position() const { return position_; }
  // The open file's handle, to tell it from other files.
  Handle handle() const { return handle_; }

  enum class Next { kRecord, kEnd, kCut };
  // Reads the line record at the current position into record (its length
  // byte and bytes): kRecord, kEnd when no byte is left, kCut when the
  // file ends inside the record. 0 or an error code.
  int ReadRecord(ShortString& record, Next* next);

 private:
  // Refills the read-ahead from position_. 0 or an error code.
  int Refill();

  Platform& os_;
  Handle handle_ = -1;
  bool owns_ = false;  // Open opened handle_
  uint32_t size_ = 0;
  uint64_t position_ = 0;
  // The read-ahead: bytes [next_, held_) of ahead_ are those from
  // position_ on.
  std::vector<uint8_t> ahead_;
  size_t next_ = 0, held_ = 0;
};

// The problem with the header entry's Offset in a file of size bytes, or
// "" when it can be the size of an index: 27 times the number of entries,
// below 65536, not past the end of the file.
std::string HeaderOffsetProblem(int32_t offset, uint32_t size);
// The problem with a file of size bytes that is shorter than its header
// entry.
std::string TooShortProblem(uint32_t size);

struct HelpIndex {
  IndexEntry header;
  std::vector<IndexEntry> chapters;  // entry k is chapters[k - 1]
};

enum class IndexState {
  kSound,
  kTooShort,     // shorter than the header entry
  kBadOffset,    // see HeaderOffsetProblem; only the header was read
};

// Reads the header entry alone. 0 or an error code; *state kSound when
// the header's Offset can be the size of an index.
int ReadHeaderEntry(HelpFileReader& file, IndexEntry* header, IndexState* state);

// Reads the header entry and the chapter entries. 0 or an error code.
int ReadHelpIndex(HelpFileReader& file, HelpIndex* index, IndexState* state);

}  // namespace qh

#endif  // QH_READING_HELP_FILE_H_
