/*
 * Moves bytes between a caller-owned BufFile and the platform's handle services, so that small
 * reads and writes share system calls. On the reading side BufFill loads the data area and
 * BufReadLineInto drains it, by bulk copy up to a CR and by TakeByte around it. On the writing
 * side blocks and line ends gather in the same area until BufFlush hands them on. BufIndex and
 * BufLeft are the shared cursor: taking or storing n bytes raises one and lowers the other by n.
 * BufOpen must succeed first, since it sets the cursor, the handle and the platform pointer.
 */
#include "bufio/buffile.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace qh {

// Callers reach into the header by raw offset, so a field that moved must stop the build instead
// of misleading them at run time.
static_assert(offsetof(BufFile, TotalSize) == 0);
static_assert(offsetof(BufFile, Handle) == 2);
static_assert(offsetof(BufFile, BufIndex) == 4);
static_assert(offsetof(BufFile, FillCount) == 6);
static_assert(offsetof(BufFile, BufLeft) == 8);
static_assert(offsetof(BufFile, EofFlag) == 10);
static_assert(offsetof(BufFile, Mode) == 12);
static_assert(offsetof(BufFile, FillPos) == 16);
static_assert(offsetof(BufFile, Data) == kBufHeaderSize);

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kCtrlZ = 26;

Status Code(int platform_code) { return static_cast<Status>(platform_code); }

uint16_t DataSize(const BufFile& f) { return f.TotalSize - kBufHeaderSize; }

// Writes n bytes straight to the handle: 0, 241 when fewer were taken, or
// the platform's code.
Status WriteAll(BufFile& f, const uint8_t* bytes, size_t n) {
  // One call, no retry: after a short write the bytes that were taken are already in the file.
  size_t written = 0;
  int status = f.os->Write(f.Handle, bytes, n, &written);
  if (status != 0) return Code(status);
  return written < n ? kStatusShortWrite : kStatusOk;
}

// Takes the next byte of a file being read into *byte.
Status TakeByte(BufFile& f, uint8_t* byte) {
  if (f.BufLeft == 0) {
    if (f.EofFlag) return kStatusEof;
    Status status = BufFill(f);
    if (status != kStatusOk) return status;
    // An empty fill still returns 0. Without this test BufLeft would wrap from 0 to 65535 below.
    if (f.FillCount == 0) return kStatusEof;
  }
  *byte = f.Data[f.BufIndex - kBufHeaderSize];
  ++f.BufIndex;
  --f.BufLeft;
  return kStatusOk;
}

// Only right after TakeByte: the byte is still in the data area.
void GiveBackByte(BufFile& f) {
  // TakeByte left BufIndex at 21 or more, even just after a refill, so this stays inside the data
  // area.
  --f.BufIndex;
  ++f.BufLeft;
}

Status PutByte(BufFile& f, uint8_t byte) {
  // Flushing waits until a byte needs the room, so a completely full area may stay pending.
  if (f.BufLeft == 0) {
    Status status = BufFlush(f);
    if (status != kStatusOk) return status;
  }
  f.Data[f.BufIndex - kBufHeaderSize] = byte;
  ++f.BufIndex;
  --f.BufLeft;
  return kStatusOk;
}

}  // namespace

Status BufOpen(Platform& os, const char* name, uint8_t mode, BufFile& file,
               uint16_t size) {
  if (size <= kBufHeaderSize || size > kBufFileSize) return kStatusBadArgument;
  file.os = &os;
  file.TotalSize = size;
  file.BufIndex = kBufHeaderSize;
  file.FillCount = 0;
  // Nothing unread yet: the first read is forced into BufFill. A created file gets its free room
  // below.
  file.BufLeft = 0;
  file.EofFlag = 0;
  file.EofPad = 0;
  file.Reserved2 = 0;
  file.FillPos = 0;
  // Drops the create bit among others: 5 AND 0x73 is 1, the value BufClose tests for.
  file.Mode = mode & 0x73;
  Handle handle = -1;
  int status;
  if (mode & 4) {
    file.BufLeft = size - kBufHeaderSize;
    status = os.Create(name, &handle);
  } else {
    status = os.Open(name, mode & 3, &handle);
  }
  if (status != 0) return Code(status);
  if (handle < 0 || handle > 0xFFFF) {  // does not fit the 16-bit field
    os.Close(handle);
    return Code(EMFILE);
  }
  file.Handle = static_cast<uint16_t>(handle);
  return kStatusOk;
}

Status BufFill(BufFile& file) {
  if (file.EofFlag) return kStatusEof;
  uint32_t position = 0;
  // Asked before the read moves the pointer, and before the header changes, so a failure here
  // leaves the header as it was.
  int status = file.os->Seek(file.Handle, 0, kSeekCurrent, &position);
  if (status != 0) return Code(status);
  file.FillPos = position;
  file.EofFlag = 0;
  size_t got = 0;
  status = file.os->Read(file.Handle, file.Data, DataSize(file), &got);
  file.BufIndex = kBufHeaderSize;
  if (status != 0) {
    file.FillCount = 0;
    file.BufLeft = 0;
    return Code(status);
  }
  file.FillCount = file.BufLeft = static_cast<uint16_t>(got);
  // A file of exactly 980 bytes is not short, so its end shows only at the next, empty fill.
  if (got < DataSize(file)) file.EofFlag = 1;
  return kStatusOk;
}

Status BufReadLineInto(BufFile& file, uint8_t* chars, uint8_t* length, uint16_t max) {
  if (max > 255) return kStatusBadArgument;
  uint16_t stored = 0;
  Status status = kStatusOk;
  uint8_t byte;
  for (;;) {
    // A full line returns before its terminator is looked at, so exactly max characters and a CR
    // LF give an extra empty line next.
    if (stored >= max) break;
    // The bytes up to the next CR that are already in the data area, at
    // most as many as the line still takes, move in one copy.
    if (file.BufLeft > 0) {
      const uint8_t* from = file.Data + (file.BufIndex - kBufHeaderSize);
      size_t take = file.BufLeft < max - stored ? file.BufLeft : max - stored;
      const void* cr = std::memchr(from, kCR, take);
      if (cr != nullptr) take = static_cast<size_t>(static_cast<const uint8_t*>(cr) - from);
      std::memcpy(chars + stored, from, take);
      stored = static_cast<uint16_t>(stored + take);
      file.BufIndex = static_cast<uint16_t>(file.BufIndex + take);
      file.BufLeft = static_cast<uint16_t>(file.BufLeft - take);
      if (cr == nullptr) continue;  // the line goes on, or it is full
    }
    status = TakeByte(file, &byte);
    if (status != kStatusOk) break;
    if (byte == kCR) {
      status = TakeByte(file, &byte);
      // A CR as the last byte of the file ends here with -1; the check after the loop turns that
      // into success if characters were stored.
      if (status != kStatusOk) break;
      if (byte != kLF) GiveBackByte(file);
      break;
    }
    chars[stored++] = byte;
  }
  // The end of the file after some characters: a last line without line
  // end, less a final Ctrl-Z.
  if (status == kStatusEof && stored > 0) {
    if (chars[stored - 1] == kCtrlZ) --stored;
    if (stored > 0) status = kStatusOk;
  }
  *length = static_cast<uint8_t>(stored);
  return status;
}

Status BufFlush(BufFile& file) {
  size_t pending = file.BufIndex - kBufHeaderSize;
  if (pending > 0) {
    Status status = WriteAll(file, file.Data, pending);
    if (status != kStatusOk) return status;
  }
  // Reset only after the write succeeded, which is what keeps the bytes pending on failure.
  file.BufIndex = kBufHeaderSize;
  file.BufLeft = DataSize(file);
  return kStatusOk;
}

Status BufWrite(BufFile& file, const uint8_t* block, uint16_t count,
                uint8_t flag) {
  // (memmove: the block may be a line made in place, BufLineRoom.)
  if (count < file.BufLeft) {
    std::memmove(file.Data + (file.BufIndex - kBufHeaderSize), block, count);
    file.BufIndex += count;
    file.BufLeft -= count;
  } else {
    // A block exactly as large as the room left also comes here: 480 bytes into 480 free flush
    // first.
    Status status = BufFlush(file);
    if (status != kStatusOk) return status;
    if (count < DataSize(file)) {
      std::memmove(file.Data, block, count);
      file.BufIndex += count;
      file.BufLeft -= count;
    } else {
      status = WriteAll(file, block, count);
      if (status != kStatusOk) return status;
    }
  }
  if (flag == 1) {
    Status status = PutByte(file, kCR);
    if (status != kStatusOk) return status;
    status = PutByte(file, kLF);
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}

Status BufPos(BufFile& file, int32_t* position) {
  uint32_t at = 0;
  int status = file.os->Seek(file.Handle, 0, kSeekCurrent, &at);
  if (status != 0) return Code(status);
  *position = static_cast<int32_t>(at + (file.BufIndex - kBufHeaderSize));
  return kStatusOk;
}

Status BufSeek(BufFile& file, uint8_t origin, int32_t offset) {
  // Pending bytes must land at the old position, and the system's pointer must count them, before
  // an offset from the current position or the end is right.
  Status status = BufFlush(file);
  if (status != kStatusOk) return status;
  uint32_t at = 0;
  status = Code(file.os->Seek(file.Handle, offset, origin, &at));
  return status;
}

Status BufClose(BufFile& file) {
  // A file being read also has BufIndex past the header; without the Mode test its taken bytes
  // would be written back.
  if (file.Mode == 1 && file.BufIndex != kBufHeaderSize) {
    Status status = BufFlush(file);
    if (status != kStatusOk) {
      file.os->Close(file.Handle);
      return status;
    }
  }
  return Code(file.os->Close(file.Handle));
}

}  // namespace qh
