/*
 * Reads a compiled help file by position. Records come through Read, which copies from the
 * read-ahead and calls Refill when that runs out; the index comes through ReadAt, straight from
 * the system. Both move position_, and Seek empties the read-ahead so that the two agree on the
 * next byte. ReadHelpIndex trusts the header's Offset for the number of entries only once
 * ReadHeaderEntry has found it kSound.
 */
#include "reading/help_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qh {

HelpFileReader::~HelpFileReader() {
  if (owns_) os_.Close(handle_);
}

int HelpFileReader::Open(const std::string& name) {
  if (int code = os_.Open(name.c_str(), kAccessRead, &handle_)) return code;
  // Set before the size is asked for, so that the destructor closes the handle even when Open
  // fails further down.
  owns_ = true;
  uint64_t size = 0;
  if (int code = os_.FileSize(handle_, &size)) return code;
  if (size > UINT32_MAX) return EOVERFLOW;  // past what the format's positions reach
  size_ = static_cast<uint32_t>(size);
  return Seek(0);
}

void HelpFileReader::Share(const HelpFileReader& other) {
  handle_ = other.handle_;
  owns_ = false;
  size_ = other.size_;
  // Drops bytes read ahead from a file this reader had before; position 0 is in range, so the
  // result needs no check.
  Seek(0);
}

int HelpFileReader::Seek(uint32_t position) {
  if (position > INT32_MAX) return EOVERFLOW;  // past what a move reaches
  position_ = position;
  next_ = held_ = 0;
  return 0;
}

int HelpFileReader::Refill() {
  next_ = held_ = 0;
  // The buffer is made at the first refill, so a reader that only uses ReadAt never holds one.
  if (ahead_.size() < kReadAhead) ahead_.resize(kReadAhead);
  size_t got = 0;
  if (int code = os_.ReadAt(handle_, position_, ahead_.data(), kReadAhead, &got)) return code;
  held_ = got;
  return 0;
}

int HelpFileReader::Read(void* buffer, size_t n, size_t* got) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  int code = 0;
  while (done < n) {
    // A refill that brings nothing is the end of the file: the loop ends with code 0 and *got
    // below n. After an error *got still counts the bytes copied before it. From position 0 of a
    // long file, n = 40000 can take 32768 bytes, refill, then take 7232.
    if (next_ == held_ && ((code = Refill()) != 0 || held_ == 0)) break;
    const size_t take = std::min(held_ - next_, n - done);
    std::memcpy(out + done, ahead_.data() + next_, take);
    next_ += take;
    done += take;
    position_ += take;
  }
  *got = done;
  return code;
}

int HelpFileReader::ReadAt(uint32_t position, void* buffer, size_t n, size_t* got) {
  *got = 0;
  // Besides moving, this empties the read-ahead; bytes kept there would no longer be those at
  // position_.
  if (int code = Seek(position)) return code;
  if (int code = os_.ReadAt(handle_, position, buffer, n, got)) return code;
  position_ += *got;
  return 0;
}

int HelpFileReader::ReadRecord(ShortString& record, Next* next) {
  size_t got = 0;
  if (int code = Read(&record.length, 1, &got)) return code;
  if (got == 0) {
    *next = Next::kEnd;
    return 0;
  }
  // A length of 0 reads nothing and is a whole record, an empty line. In a cut record, length
  // still tells the full length, not the bytes that came.
  if (int code = Read(record.chars, record.length, &got)) return code;
  *next = got < record.length ? Next::kCut : Next::kRecord;
  return 0;
}

std::string HeaderOffsetProblem(int32_t offset, uint32_t size) {
  const std::string value = "header Offset " + std::to_string(offset);
  if (offset < 0) return value + " is negative (an unfinished file holds -1)";
  // 27 is a file without chapters, 81 the header and two chapters (3 x 27).
  if (offset < kEntrySize || offset % kEntrySize != 0)
    return value + " is not 27 times the number of entries";
  if (offset > kMaxIndexSize)
    return value + " is larger than any index (27 x entries < 65536)";
  if (static_cast<uint32_t>(offset) > size)
    return value + " lies past the end of the file (" + std::to_string(size) +
           " bytes)";
  return "";
}

std::string TooShortProblem(uint32_t size) {
  return "not a compiled help file: " + std::to_string(size) +
         " bytes, shorter than its header entry (27 bytes)";
}

int ReadHeaderEntry(HelpFileReader& file, IndexEntry* header, IndexState* state) {
  if (file.size() < static_cast<uint32_t>(kEntrySize)) {
    *state = IndexState::kTooShort;
    return 0;
  }
  // Read as it is, past the read-ahead, so that opening a file reads the
  // index and nothing more.
  uint8_t bytes[kEntrySize];
  size_t got = 0;
  if (int code = file.ReadAt(0, bytes, kEntrySize, &got)) return code;
  // The size was learnt at Open; a file that shrank since is cut short.
  if (got < static_cast<size_t>(kEntrySize)) {
    *state = IndexState::kTooShort;
    return 0;
  }
  *header = DecodeEntry(bytes);
  *state = HeaderOffsetProblem(header->Offset, file.size()).empty() ? IndexState::kSound
                                                                    : IndexState::kBadOffset;
  return 0;
}

int ReadHelpIndex(HelpFileReader& file, HelpIndex* index, IndexState* state) {
  index->chapters.clear();
  if (int code = ReadHeaderEntry(file, &index->header, state)) return code;
  if (*state != IndexState::kSound) return 0;
  uint8_t bytes[kMaxIndexSize];
  size_t got = 0;
  // A sound Offset is 27 to 65529, so rest is 0 to 65502 and fits in bytes. Offset 81 leaves 54,
  // two chapters.
  const size_t rest = static_cast<size_t>(index->header.Offset) - kEntrySize;
  if (int code = file.ReadAt(kEntrySize, bytes, rest, &got)) return code;
  // The Offset lay within the size learnt at Open, so the file has shrunk since; chapters stays
  // empty.
  if (got < rest) {
    *state = IndexState::kBadOffset;
    return 0;
  }
  for (size_t at = 0; at < rest; at += kEntrySize) index->chapters.push_back(DecodeEntry(bytes + at));
  return 0;
}

}  // namespace qh
