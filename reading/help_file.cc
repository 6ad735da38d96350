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
  if (position > INT32_MAX) return EOVERFLOW;  // past what a move reaches
  file_.Seek(static_cast<int32_t>(position));
  if (int code = file_.IOResult()) return code;
  position_ = position;
  return 0;
}

int HelpFileReader::Read(void* buffer, size_t n, size_t* got) {
  *got = file_.BlockReadCount(buffer, n);
  position_ += *got;
  return file_.IOResult();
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

int ReadHelpIndex(HelpFileReader& file, HelpIndex* index, IndexState* state) {
  index->chapters.clear();
  if (file.size() < static_cast<uint32_t>(kEntrySize)) {
    *state = IndexState::kTooShort;
    return 0;
  }
  uint8_t bytes[kMaxIndexSize];
  size_t got = 0;
  if (int code = file.Seek(0)) return code;
  if (int code = file.Read(bytes, kEntrySize, &got)) return code;
  // The size was learnt at Open; a file that shrank since is cut short.
  if (got < static_cast<size_t>(kEntrySize)) {
    *state = IndexState::kTooShort;
    return 0;
  }
  index->header = DecodeEntry(bytes);
  if (!HeaderOffsetProblem(index->header.Offset, file.size()).empty()) {
    *state = IndexState::kBadOffset;
    return 0;
  }
  const size_t rest = static_cast<size_t>(index->header.Offset) - kEntrySize;
  if (int code = file.Read(bytes + kEntrySize, rest, &got)) return code;
  if (got < rest) {
    *state = IndexState::kBadOffset;
    return 0;
  }
  for (size_t at = kEntrySize; at < rest + kEntrySize; at += kEntrySize)
    index->chapters.push_back(DecodeEntry(bytes + at));
  *state = IndexState::kSound;
  return 0;
}

}  // namespace qh
