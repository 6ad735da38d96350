// The buffered file unit: sequential, buffered access to files through the
// platform's handle services. Text files are read line by line; blocks of
// bytes are written, each optionally followed by a line end (CR LF).
//
// All state of one file lives in a BufFile that the caller owns: a 20-byte
// header at fixed offsets (callers may reach into it, see below) and the data
// area. Every operation returns a status word:
//    0    success
//   -1    end of file (BufReadLine, BufFill)
//   241   the system wrote fewer bytes than asked (disk full)
//   other the platform's error code of the call that failed
//
// Direct use of the header, which the operations tolerate:
//  - reading: BufLeft unread bytes start BufIndex bytes from the start of the
//    BufFile (at Data[BufIndex - 20]); a caller may take n <= BufLeft of them
//    and must then raise BufIndex and lower BufLeft by n. When BufLeft is 0,
//    a nonzero EofFlag means the file is exhausted; otherwise BufFill loads
//    more.
//  - writing: after BufFlush returns 0 a caller may write to Handle itself;
//    later buffered writes land after those bytes and BufPos counts them.
#ifndef QH_BUFIO_BUFFILE_H_
#define QH_BUFIO_BUFFILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bufio/short_string.h"
#include "platform/platform.h"

namespace qh {

using Status = int16_t;

inline constexpr Status kStatusOk = 0;
inline constexpr Status kStatusEof = -1;
inline constexpr Status kStatusShortWrite = kShortWriteCode;
// Refusal of a BufOpen size outside 21..kBufFileSize, or a BufReadLine max
// above the line's capacity.
inline constexpr Status kStatusBadArgument = kErrBadArgument;

inline constexpr uint8_t kModeRead = 0;    // open an existing file, read
inline constexpr uint8_t kModeCreate = 5;  // create or truncate, write
inline constexpr uint16_t kBufHeaderSize = 20;
// The largest BufFile, and the size both programs use.
inline constexpr uint16_t kBufFileSize = 1000;

// The most characters of a line made in place (BufLineRoom).
inline constexpr uint16_t kBufLineRoom = 255;

// Header fields at the offsets of the format (little-endian on this host;
// see the static_asserts in buffile.cc).
struct BufFile {
  uint16_t TotalSize;   //  0: whole BufFile, header included
  uint16_t Handle;      //  2: the platform's handle
  uint16_t BufIndex;    //  4: offset of the next byte to take or fill
  uint16_t FillCount;   //  6: bytes placed by the last fill
  uint16_t BufLeft;     //  8: unread bytes (reading), free bytes (writing)
  uint8_t EofFlag;      // 10: 1 once a fill came short
  uint8_t EofPad;       // 11: always 0
  uint8_t Mode;         // 12: mode AND 0x73: 0 reading, 1 writing
  uint8_t Reserved1;    // 13
  uint16_t Reserved2;   // 14
  uint32_t FillPos;     // 16: file position of Data[0] at the last fill
  // The data area, and behind it (not part of the 1000 bytes of the
  // format) room for a line made in place that runs past it (BufLineRoom).
  uint8_t Data[kBufFileSize - kBufHeaderSize + kBufLineRoom];
  // Not part of the format either: the services the file runs on.
  Platform* os;
};

// Opens (mode 0) or creates (mode 5) the file named by the characters of
// name before its first NUL. size becomes TotalSize: 21..kBufFileSize.
Status BufOpen(Platform& os, const char* name, uint8_t mode, BufFile& file,
               uint16_t size);

// Reads the next line, without its terminator (CR, optionally followed by
// LF), storing at most max characters (max <= the line's capacity). A
// longer line comes back in pieces of max characters. A final Ctrl-Z is
// dropped. Status 0 with a line, -1 when no line is left, else a read error
// (with the characters stored before it). BufReadLineInto is the same into
// the characters and the length byte of a string holding at least max
// (at most 255) characters.
Status BufReadLineInto(BufFile& file, uint8_t* chars, uint8_t* length, uint16_t max);
template <size_t kCapacity>
Status BufReadLine(BufFile& file, BasicShortString<kCapacity>& line, uint16_t max) {
  if (max > kCapacity) return kStatusBadArgument;
  return BufReadLineInto(file, line.chars, &line.length, max);
}

// Writes count bytes of block, then CR LF if flag is 1. Blocks of a whole
// data area or more go straight to the file after the pending bytes. The
// block may lie where the data area's next byte goes (BufLineRoom).
Status BufWrite(BufFile& file, const uint8_t* block, uint16_t count,
                uint8_t flag);

// BufWrite(file, block, count, 1), with the common case inline: a line and
// its CR LF that fit in the room left (no flush would come before, between
// or after their bytes) are copied in at once.
inline Status BufWriteLine(BufFile& file, const uint8_t* block, uint16_t count) {
  if (count + 2 > file.BufLeft) return BufWrite(file, block, count, 1);
  uint8_t* to = file.Data + (file.BufIndex - kBufHeaderSize);
  std::memcpy(to, block, count);
  to[count] = 13;
  to[count + 1] = 10;
  file.BufIndex = static_cast<uint16_t>(file.BufIndex + count + 2);
  file.BufLeft = static_cast<uint16_t>(file.BufLeft - count - 2);
  return kStatusOk;
}

// Where a line of up to kBufLineRoom characters made in place goes: its
// characters may run past the room left, into the room behind the data
// area. BufEndLine then takes the n characters put there, and CR LF, as
// BufWriteLine would take them from elsewhere (the same writes to the
// system, the same status); the bytes beyond them may have been written
// over.
inline uint8_t* BufLineRoom(BufFile& file) { return file.Data + (file.BufIndex - kBufHeaderSize); }
inline Status BufEndLine(BufFile& file, uint16_t n) {
  if (n + 2 > file.BufLeft) return BufWrite(file, BufLineRoom(file), n, 1);
  uint8_t* end = file.Data + (file.BufIndex - kBufHeaderSize) + n;
  end[0] = 13;
  end[1] = 10;
  file.BufIndex = static_cast<uint16_t>(file.BufIndex + n + 2);
  file.BufLeft = static_cast<uint16_t>(file.BufLeft - n - 2);
  return kStatusOk;
}

// Hands the pending bytes to the system. On failure they stay pending.
Status BufFlush(BufFile& file);

// Loads the next stretch of the file into the data area (dropping what was
// unread). 0 also for a short or empty read (EofFlag is then set); -1 once
// EofFlag is set. A failing read, also one that fails after some bytes
// came, leaves nothing in the data area to take.
Status BufFill(BufFile& file);

// The position at which the next byte written will land; *position changes
// only on status 0.
Status BufPos(BufFile& file, int32_t* position);

// Flushes, then moves the file pointer by offset from origin (0 start,
// 1 current, 2 end).
Status BufSeek(BufFile& file, uint8_t origin, int32_t offset);

// Flushes a file being written, then closes the handle (also when the flush
// failed; its status is then returned).
Status BufClose(BufFile& file);

}  // namespace qh

#endif  // QH_BUFIO_BUFFILE_H_
