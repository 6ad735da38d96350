#include "reading/help_file.h"

#include <cerrno>

namespace qh {

int HelpFileReader::Open(const std::string& name) {
  file_.Open(name.c_str(), kAccessRead);
  if (int code = file_.IOResult()) return code;
  uint32_t end = 0;
  if (int code = os_.Seek(file_.handle(), 0, kSeekEnd, &end)) return code;
  size_ = end;
  return Seek(0);
}

int HelpFileReader::Seek(uint32_t position) {
  pointer_at_position_ = false;
  if (position > INT32_MAX) return EOVERFLOW;  // past what a move reaches
  file_.Seek(static_cast<int32_t>(position));
  if (int code = file_.IOResult()) return code;
  position_ = position;
  pointer_at_position_ = true;
  return 0;
}

int HelpFileReader::Read(void* buffer, size_t n, size_t* got) {
  pointer_at_position_ = false;
  *got = file_.BlockReadCount(buffer, n);
  position_ += *got;
  return file_.IOResult();
}

int HelpFileReader::ReadAt(uint32_t position, void* buffer, size_t n, size_t* got) {
  *got = 0;
  // The move empties the read-ahead, so a later Read takes its bytes from
  // where this one leaves the system's file pointer.
  if (int code = Seek(position)) return code;
  return ReadFrom(position, buffer, n, got);
}

int HelpFileReader::ReadFrom(uint32_t position, void* buffer, size_t n, size_t* got) {
  *got = 0;
  if (!pointer_at_position_ || position_ != position) {
    if (int code = Seek(position)) return code;
  }
  pointer_at_position_ = false;
  if (int code = os_.Read(file_.handle(), buffer, n, got)) return code;
  position_ += *got;
  pointer_at_position_ = true;
  return 0;
}

int HelpFileReader::ReadRecord(ShortString& record, Next* next) {
  size_t got = 0;
  if (int code = Read(&record.length, 1, &got)) return code;
  if (got == 0) {
    *next = Next::kEnd;
    return 0;
  }
  if (int code = Read(record.chars, record.length, &got)) return code;
  *next = got < record.length ? Next::kCut : Next::kRecord;
  return 0;
}

std::string HeaderOffsetProblem(int32_t offset, uint32_t size) {
  const std::string value = "header Offset " + std::to_string(offset);
  if (offset < 0) return value + " is negative (an unfinished file holds -1)";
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
  const size_t rest = static_cast<size_t>(index->header.Offset) - kEntrySize;
  if (int code = file.ReadAt(kEntrySize, bytes, rest, &got)) return code;
  if (got < rest) {
    *state = IndexState::kBadOffset;
    return 0;
  }
  for (size_t at = 0; at < rest; at += kEntrySize) index->chapters.push_back(DecodeEntry(bytes + at));
  return 0;
}

}  // namespace qh
