/*
 * Turns source lines into line records and index entries, handing each to a CompilerOutput as soon
 * as it is complete. CompileSource pulls lines from the reader and passes them to AddLine, which
 * packs them for Add; Finish then checks the last limit and writes the last entry. One pending
 * entry_ is reused throughout: a chapter line writes it out and refills it for the new chapter.
 * HeaderEntry copies that entry, so it needs the count that Finish stores.
 */
#include "compiler/help_compiler.h"

#include "compiler/pos_from.h"

namespace qh {
namespace {

constexpr uint8_t kFormFeed = 12;

// A chapter's count as its LineCount stores it. Only the placeholder can
// count more (lines before the first chapter line have no limit), and the
// header entry replaces it.
uint16_t StoredCount(uint32_t count) {
  return static_cast<uint16_t>(count > kMaxChapterLines ? kMaxChapterLines : count);
}

}  // namespace

std::string_view LimitText(CompileStop stop) {
  // The figures repeat the limit constants as literals and have to change with them.
  switch (stop) {
    case CompileStop::kTooManyChapters: return "too many chapters (at most 2426)";
    case CompileStop::kTooManyChapterLines:
      return "too many lines in one chapter (at most 65535)";
    case CompileStop::kTooManyLines:
      return "too many lines (at most 65535 without chapter lines)";
    case CompileStop::kRecordsTooLarge:
      return "line records too large (at most 2147483647 bytes)";
    default: return "";
  }
}

bool IsChapterLine(const uint8_t* chars, size_t length) {
  return length > 0 && chars[0] == kFormFeed;
}

std::string_view ChapterName(std::string_view chapter_line, size_t* name_length) {
  // Positions count from 1, and 0 means no blank. With a form feed before "Name and title" the
  // blank is at 6, so p - 2 = 4 characters are taken. chapter_line must not be empty, as substr(1)
  // would throw.
  size_t p = PosFrom(' ', chapter_line, 2);
  if (p == 0) p = chapter_line.size() + 1;
  const std::string_view name = chapter_line.substr(1, p - 2);
  if (name_length != nullptr) *name_length = name.size();
  return name.substr(0, kTitleCapacity);
}

CompileStatus HelpCompiler::Stop(CompileStop stop, int code) const {
  CompileStatus status;
  status.stop = stop;
  status.code = code;
  status.line = stats_.lines;
  status.editor_line = editor_line_;
  return status;
}

int HelpCompiler::CloseEntry() {
  entry_.LineCount = StoredCount(chapter_lines_);
  return output_.WriteEntry(entry_);
}

CompileStatus HelpCompiler::AddLine(const SourceLineView& line) {
  uint8_t record[1 + kMaxRecord];
  record[0] = static_cast<uint8_t>(PackLine(line.chars, line.length, record + 1));
  return Add(line, record);
}

CompileStatus HelpCompiler::AddPackedLine(const SourceLineView& line, const uint8_t* record) {
  return Add(line, record);
}

inline CompileStatus HelpCompiler::Add(const SourceLineView& line, const uint8_t* record) {
  ++stats_.lines;
  editor_line_ = line.editor_line;
  if (IsChapterLine(line.chars, line.length)) {
    // chapter_number_ is the next number, so one less is the count so far; the 2427th chapter line
    // stops here before anything is written for it.
    if (chapter_number_ - 1 == kMaxChapters) return Stop(CompileStop::kTooManyChapters);
    // The old entry has to go out before its title and Offset are overwritten below.
    if (int code = CloseEntry()) return Stop(CompileStop::kEntryWriteFailed, code);
    output_.ChapterStarted(chapter_number_);
    entry_.SetTitle(ChapterName(
        std::string_view(reinterpret_cast<const char*>(line.chars), line.length)));
    // Asked before this line's record is written, so that Offset points at the chapter line's own
    // record.
    if (int code = output_.RecordPosition(&entry_.Offset))
      return Stop(CompileStop::kPositionFailed, code);
    chapter_lines_ = 0;
    ++chapter_number_;
    ++stats_.chapters;
  }
  ++chapter_lines_;
  if (chapter_number_ > 1 && chapter_lines_ > kMaxChapterLines)
    return Stop(CompileStop::kTooManyChapterLines);
  // Not a stop yet, since a later chapter line lifts this limit; Finish reports the line if none
  // comes.
  if (chapter_number_ == 1 && chapter_lines_ == kMaxChapterLines + 1) {
    over_line_ = stats_.lines;
    over_editor_line_ = editor_line_;
  }

  const size_t packed = record[0];
  // The + 1 is the length byte. Checking before the write keeps the output within the limit.
  if (stats_.records_size + static_cast<int64_t>(packed) + 1 > kMaxRecordBytes)
    return Stop(CompileStop::kRecordsTooLarge);
  if (int code = output_.WriteRecord(record, packed + 1))
    return Stop(CompileStop::kRecordWriteFailed, code);
  stats_.source_size += static_cast<int64_t>(line.length) + 2;
  stats_.records_size += static_cast<int64_t>(packed) + 1;
  return {};
}

CompileStatus HelpCompiler::Finish() {
  if (chapter_number_ == 1 && chapter_lines_ > kMaxChapterLines) {
    CompileStatus status = Stop(CompileStop::kTooManyLines);
    status.line = over_line_;
    status.editor_line = over_editor_line_;
    return status;
  }
  if (int code = CloseEntry()) return Stop(CompileStop::kEntryWriteFailed, code);
  return {};
}

IndexEntry HelpCompiler::HeaderEntry() const {
  IndexEntry header = entry_;
  header.SetTitle(kFormatTag);
  // The placeholder and the chapters make chapter_number_ entries: two chapters give 3 x 27 = 81
  // bytes.
  header.Offset = static_cast<int32_t>(kEntrySize * chapter_number_);
  return header;
}

CompileStatus CompileSource(SourceLineReader& reader, HelpCompiler& compiler) {
  SourceLineView line;
  for (;;) {
    int code = 0;
    const SourceLineReader::Result got = reader.Next(&line, &code);
    if (got == SourceLineReader::Result::kEnd) break;
    if (got == SourceLineReader::Result::kError) {
      CompileStatus status;
      status.stop = CompileStop::kReadFailed;
      status.code = code;
      // The line that could not be read never reached the compiler's count, hence the + 1.
      status.line = compiler.statistics().lines + 1;
      return status;
    }
    CompileStatus status = compiler.AddLine(line);
    if (!status.ok()) return status;
  }
  return compiler.Finish();
}

}  // namespace qh
