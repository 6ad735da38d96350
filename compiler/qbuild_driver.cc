#include "compiler/qbuild_driver.h"

#include <cstdint>
#include <span>

#include "bufio/buffile.h"
#include "compiler/append_buf_file.h"
#include "compiler/line_packer.h"
#include "compiler/pos_from.h"
#include "shared/error_exit.h"
#include "shared/index_entry.h"
#include "shared/strip_ext.h"

namespace qh {
namespace {

constexpr uint8_t kFormFeed = 12;
constexpr int64_t kMaxRecordBytes = INT32_MAX;

Status WriteEntry(BufFile& file, const IndexEntry& entry) {
  uint8_t bytes[kEntrySize];
  EncodeEntry(entry, bytes);
  return BufWrite(file, bytes, kEntrySize, 0);
}

uint16_t StoredCount(uint32_t count) {
  return static_cast<uint16_t>(count > kMaxChapterLines ? kMaxChapterLines : count);
}

void WriteStatistics(Platform& os, int64_t source_size, int64_t compiled_size) {
  WriteString(os, "Original file: ");
  WriteNumber(os, source_size / 1024);
  WriteString(os, "K,");
  os.ConsoleFlush();
  WriteString(os, " New file (with index):  ");
  WriteNumber(os, compiled_size / 1024);
  WriteString(os, "K,");
  os.ConsoleFlush();
  WriteString(os, " Percent gained: ");
  // An empty source saves nothing.
  WriteNumber(os, source_size == 0 ? 0 : 100 - (compiled_size * 100) / source_size);
  WriteString(os, "%");
  WriteLineEnd(os);
  os.ConsoleFlush();
}

}  // namespace

int RunQbuild(const std::vector<std::string>& args, Platform& os) {
  WriteLine(os, "Hypertext Compiler/Indexer 2.0");
  if (args.empty()) {
    WriteLine(os, "USAGE:  QBUILD inputfilename");
    WriteLine(os, "        generates .HLX file");
    os.ConsoleFlush();
    return kExitFailure;
  }
  const std::string& source_name = args[0];
  const std::string scratch_name = StripExt(source_name) + ".HLC";
  const std::string compiled_name = StripExt(source_name) + ".HLX";

  BufFile source, scratch, compiled;
  if (BufOpen(os, source_name.c_str(), kModeRead, source, kBufFileSize) != 0)
    return ErrorExit(os, "Error opening " + source_name);
  // Creating a file that is the source would empty it before it is read.
  for (const std::string* name : {&scratch_name, &compiled_name}) {
    if (os.SameFileAsHandle(source.Handle, name->c_str()))
      return ErrorExit(os, "Error opening " + *name + ": it is the input file");
  }
  if (BufOpen(os, scratch_name.c_str(), kModeCreate, scratch, kBufFileSize) != 0)
    return ErrorExit(os, "Error opening " + scratch_name);
  // A compiled file that is the scratch file (a hard link, or a symbolic
  // link either way) would take the index and the line records at once, and
  // go with the scratch file when that is deleted.
  if (os.SameFileAsHandle(scratch.Handle, compiled_name.c_str()))
    return ErrorExit(os, "Error opening " + compiled_name + ": it is the scratch file");
  if (BufOpen(os, compiled_name.c_str(), kModeCreate, compiled, kBufFileSize) != 0)
    return ErrorExit(os, "Error opening " + compiled_name);

  IndexEntry entry;
  entry.Offset = -1;
  uint32_t chapter_lines = 0;
  uint32_t chapter_number = 1;
  int64_t source_size = 0;
  int64_t compiled_size = 0;
  SourceLine line;
  ShortString packed;

  for (;;) {
    Status status = BufReadLine(source, line, kMaxLine);
    if (status == kStatusEof) break;
    if (status != kStatusOk) return ErrorExit(os, "Error reading input file");

    if (line.length > 0 && line.chars[0] == kFormFeed) {
      if (chapter_number - 1 == kMaxChapters)
        return ErrorExit(os, "Error: too many chapters (at most 2426)");
      entry.LineCount = StoredCount(chapter_lines);
      if (WriteEntry(compiled, entry) != 0)
        return ErrorExit(os, "Error writing to .HLX");
      WriteString(os, "Chapter ");
      WriteNumber(os, chapter_number);
      WriteChar(os, '\r');
      os.ConsoleFlush();
      std::string_view text = line.view();
      size_t p = PosFrom(' ', text, 2);
      if (p == 0) p = text.size() + 1;
      entry.SetTitle(text.substr(1, p - 2));
      if (BufPos(scratch, &entry.Offset) != 0)
        return ErrorExit(os, "Error writing to .HLC");
      chapter_lines = 0;
      ++chapter_number;
    }
    ++chapter_lines;
    // Lines before the first chapter line are counted by an entry that the
    // header replaces, so only a chapter's own lines are limited here.
    if (chapter_number > 1 && chapter_lines > kMaxChapterLines)
      return ErrorExit(os, "Error: too many lines in one chapter (at most 65535)");

    PackLine(line, packed);
    if (compiled_size + packed.length + 1 > kMaxRecordBytes)
      return ErrorExit(os, "Error: line records too large (at most 2147483647 bytes)");
    const std::span<const uint8_t> record = packed.counted();
    if (BufWrite(scratch, record.data(), static_cast<uint16_t>(record.size()), 0) != 0)
      return ErrorExit(os, "Error writing to .HLC");
    source_size += line.length + 2;
    compiled_size += packed.length + 1;
  }

  if (chapter_number == 1 && chapter_lines > kMaxChapterLines)
    return ErrorExit(os, "Error: too many lines (at most 65535 without chapter lines)");
  entry.LineCount = static_cast<uint16_t>(chapter_lines);
  if (WriteEntry(compiled, entry) != 0) return ErrorExit(os, "Error writing to .HLX");
  if (BufClose(scratch) != 0) return ErrorExit(os, "Error writing to .HLC");
  if (BufOpen(os, scratch_name.c_str(), kModeRead, scratch, kBufFileSize) != 0)
    return ErrorExit(os, "Error opening " + scratch_name);
  Status copied = AppendBufFile(scratch, compiled, INT32_MAX);
  if (copied != kStatusEof && copied != kStatusOk)
    return ErrorExit(os, "Error writing to .HLX");
  if (BufSeek(compiled, kSeekStart, 0) != 0) return ErrorExit(os, "Error writing to .HLX");

  const int32_t index_size = static_cast<int32_t>(kEntrySize * chapter_number);
  entry.SetTitle(kFormatTag);
  entry.Offset = index_size;
  if (WriteEntry(compiled, entry) != 0) return ErrorExit(os, "Error writing to .HLX");
  // Nothing can be lost closing a file that was only read.
  BufClose(source);
  BufClose(scratch);
  if (BufClose(compiled) != 0) return ErrorExit(os, "Error writing to .HLX");
  os.Delete(scratch_name.c_str());

  compiled_size += index_size;
  WriteStatistics(os, source_size, compiled_size);
  return kExitOk;
}

}  // namespace qh
