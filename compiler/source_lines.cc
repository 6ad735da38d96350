#include "compiler/source_lines.h"

#include <cstring>

#include "compiler/line_scan.h"

namespace qh {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kCtrlZ = 26;

}  // namespace

SourceLineReader::SourceLineReader(SourceBytes& source, size_t max, uint64_t first_editor_line)
    : source_(source), max_(max > sizeof line_ ? sizeof line_ : max),
      editor_line_(first_editor_line) {}

int SourceLineReader::Fill(bool* have) {
  *have = false;
  if (ended_) return 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (int code = source_.Next(&data, &size)) return code;
  if (size == 0) {
    ended_ = true;
    return 0;
  }
  data_ = data;
  size_ = size;
  at_ = 0;
  *have = true;
  return 0;
}

SourceLineReader::Result SourceLineReader::EndOfFile(SourceLineView* line, size_t stored,
                                                     const uint8_t* chars) {
  if (stored > 0 && chars[stored - 1] == kCtrlZ) --stored;
  if (stored == 0) return Result::kEnd;
  line->chars = chars;
  line->length = stored;
  line->end = LineEnd::kEndOfFile;
  line->editor_line = editor_line_;
  return Result::kLine;
}

SourceLineReader::Result SourceLineReader::Next(SourceLineView* line, int* code) {
  // The characters stay where they are in the stretch while the line lies
  // inside it; only a line that runs across the end of a stretch is copied.
  const uint8_t* chars = line_;
  size_t stored = 0;
  uint64_t feeds = 0;  // the LFs among the line's characters
  bool copied = true;
  auto keep = [&] {
    if (copied) return;
    std::memmove(line_, chars, stored);
    chars = line_;
    copied = true;
  };
  LineEnd end;
  for (;;) {
    if (stored >= max_) {
      end = LineEnd::kFull;
      break;
    }
    if (at_ == size_) {
      keep();
      bool have;
      if ((*code = Fill(&have)) != 0) return Result::kError;
      if (!have) return EndOfFile(line, stored, chars);
    }
    const uint8_t* from = data_ + at_;
    size_t take = size_ - at_;
    if (take > max_ - stored) take = max_ - stored;
    uint64_t piece_feeds;
    const size_t n = ScanToCr(from, take, &piece_feeds);
    const bool cr = n < take;
    feeds += piece_feeds;
    if (stored == 0) {
      chars = from;
      copied = false;
    } else {
      std::memcpy(line_ + stored, from, n);
    }
    stored += n;
    at_ += n;
    if (!cr) continue;
    ++at_;  // the CR
    if (at_ == size_) {
      keep();
      bool have;
      if ((*code = Fill(&have)) != 0) return Result::kError;
      if (!have) return EndOfFile(line, stored, chars);
    }
    if (data_[at_] == kLF) {
      ++at_;
      end = LineEnd::kCrLf;
    } else {
      end = LineEnd::kCr;
    }
    break;
  }
  line->chars = chars;
  line->length = stored;
  line->end = end;
  line->editor_line = editor_line_;
  // An editor ends a line at LF, after a CR or not; a lone CR ends
  // qbuild's line but not the editor's.
  editor_line_ += feeds + (end == LineEnd::kCrLf ? 1 : 0);
  return Result::kLine;
}

}  // namespace qh
