#include "compiler/parallel_compile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "compiler/line_packer.h"
#include "support/ordered_fetch.h"

namespace qh {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

// Up to two stretches of bytes, then the end of the source or, when error
// is not 0, a read error.
class StretchBytes : public SourceBytes {
 public:
  StretchBytes(const uint8_t* data, size_t size, int error = 0, size_t more = 0)
      : data_(data), size_(size), more_(more), error_(error) {}
  int Next(const uint8_t** data, size_t* size) override {
    *data = data_;
    *size = size_;
    data_ += size_;
    size_ = more_;
    more_ = 0;
    return *size == 0 ? error_ : 0;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t more_;
  int error_;
};

// A line of a piece, packed.
struct PackedLine {
  uint32_t chars;        // where its characters start: in the piece's text, or in spill
  uint32_t record;       // where its record starts in records
  uint32_t editor_line;  // counted from 1 at the piece's start
  uint8_t length;
  LineEnd end;
  bool spilled;          // the reader handed the characters from a copy of its own
};

struct Piece {
  std::vector<uint8_t> text;  // the source bytes: size of them, whole lines
  size_t size = 0;
  // The next piece's first byte follows in text: a CR at the end may be
  // a line's end only with the byte after it seen.
  bool next_byte = false;
  // What a worker makes of them.
  std::vector<uint8_t> records;  // the records, one after the other; used bytes of them
  size_t used = 0;
  std::vector<PackedLine> lines;
  std::vector<uint8_t> spill;
  uint64_t editor_lines = 0;  // the editor lines the piece holds
};

// Splits a piece into lines as CompileSource's reader does and packs each.
// Runs on a worker: touches nothing but the piece.
void SplitAndPack(Piece& piece) {
  piece.used = 0;
  piece.lines.clear();
  piece.spill.clear();
  const uint8_t* const text = piece.text.data();
  StretchBytes bytes(text, piece.size, 0, piece.next_byte ? 1 : 0);
  SourceLineReader reader(bytes, kMaxLine);
  SourceLineView line;
  int code = 0;
  // The piece's lines take its bytes exactly (the last one of the source
  // may have a Ctrl-Z dropped).
  size_t taken = 0;
  while (taken < piece.size && reader.Next(&line, &code) == SourceLineReader::Result::kLine) {
    taken += line.length + (line.end == LineEnd::kCrLf ? 2 : line.end == LineEnd::kCr ? 1 : 0);
    PackedLine packed;
    // (std::less: the reader's own copy is another object than the text.)
    packed.spilled = std::less<>{}(line.chars, text) || !std::less<>{}(line.chars, text + piece.size);
    if (packed.spilled) {
      packed.chars = static_cast<uint32_t>(piece.spill.size());
      piece.spill.insert(piece.spill.end(), line.chars, line.chars + line.length);
    } else {
      packed.chars = static_cast<uint32_t>(line.chars - text);
    }
    // Room for the length byte and the most that PackLine stores; packed
    // text takes less room than the text, so that one step of growth is
    // mostly all a piece needs.
    if (piece.records.size() < piece.used + 1 + kMaxRecord)
      piece.records.resize(piece.used + 1 + kMaxRecord + piece.size);
    uint8_t* record = piece.records.data() + piece.used;
    record[0] = static_cast<uint8_t>(PackLine(line.chars, line.length, record + 1));
    packed.record = static_cast<uint32_t>(piece.used);
    piece.used += 1 + record[0];
    packed.editor_line = static_cast<uint32_t>(line.editor_line);
    packed.length = static_cast<uint8_t>(line.length);
    packed.end = line.end;
    piece.lines.push_back(packed);
  }
  piece.editor_lines = reader.editor_line() - 1;
}

}  // namespace

size_t WholeLinesIn(const uint8_t* bytes, size_t size, size_t max) {
  if (size == 0) return 0;
  // Every CR ends a line, and the next line begins after it and the LF
  // that may follow; a CR as the last byte may yet have its LF to come.
  const auto* cr = static_cast<const uint8_t*>(memrchr(bytes, kCR, size - 1));
  size_t start = 0;
  if (cr != nullptr) {
    start = static_cast<size_t>(cr - bytes) + 1;
    if (bytes[start] == kLF) ++start;
  }
  if (start >= size) return size;
  // From there no CR comes before the last byte: the line goes on in full
  // pieces of max characters, each of which ends without a look further.
  return start + (size - 1 - start) / max * max;
}

CompileStatus CompileSourceInParallel(SourceBytes& bytes, HelpCompiler& compiler,
                                      size_t workers) {
  if (workers == 0) {
    SourceLineReader reader(bytes, kMaxLine);
    return CompileSource(reader, compiler);
  }
  // The workers read the pieces themselves, one at a time and in order,
  // and split and pack them side by side; this thread hands the packed
  // lines to the compiler in order and does nothing else.
  std::vector<Piece> pieces(workers + 2);
  // The fetching's own state: the stretch at hand, the bytes read behind
  // the last piece's whole lines, and how the source ended.
  const uint8_t* data = nullptr;
  size_t size = 0, taken = 0;
  std::vector<uint8_t> carry;
  bool ended = false;
  int error = 0;
  auto fetch = [&](size_t slot) {
    if (ended || error != 0) return false;
    Piece& piece = pieces[slot];
    piece.text.resize(kCompilePiece);
    if (!carry.empty()) std::memcpy(piece.text.data(), carry.data(), carry.size());
    piece.size = carry.size();
    while (piece.size < kCompilePiece) {
      if (taken == size) {
        taken = 0;
        if ((error = bytes.Next(&data, &size)) != 0) {
          size = 0;
          break;
        }
        if (size == 0) {
          ended = true;
          break;
        }
      }
      const size_t take = std::min(size - taken, kCompilePiece - piece.size);
      std::memcpy(piece.text.data() + piece.size, data + taken, take);
      piece.size += take;
      taken += take;
    }
    // After a read error the bytes before it are compiled as CompileSource
    // compiles them, once every piece before them is.
    if (error != 0) {
      carry.assign(piece.text.data(), piece.text.data() + piece.size);
      return false;
    }
    const size_t whole =
        ended ? piece.size : WholeLinesIn(piece.text.data(), piece.size, kMaxLine);
    carry.assign(piece.text.data() + whole, piece.text.data() + piece.size);
    piece.next_byte = whole < piece.size;
    piece.size = whole;
    return piece.size > 0 || !ended;
  };
  uint64_t editor_line = 1;  // where the next piece begins
  CompileStatus stopped;
  {
    OrderedFetch fetched(pieces.size(), workers, fetch,
                         [&pieces](size_t slot, size_t) { SplitAndPack(pieces[slot]); });
    size_t slot;
    while (fetched.TakeNext(&slot)) {
      const Piece& piece = pieces[slot];
      for (const PackedLine& packed : piece.lines) {
        SourceLineView line;
        line.chars = (packed.spilled ? piece.spill.data() : piece.text.data()) + packed.chars;
        line.length = packed.length;
        line.end = packed.end;
        line.editor_line = editor_line + packed.editor_line - 1;
        stopped = compiler.AddPackedLine(line, piece.records.data() + packed.record);
        if (!stopped.ok()) return stopped;
      }
      editor_line += piece.editor_lines;
      fetched.Release();
    }
  }
  if (error == 0) return compiler.Finish();
  // The lines that end before the failing read, as CompileSource takes
  // them; then its stop.
  StretchBytes rest(carry.data(), carry.size(), error);
  SourceLineReader reader(rest, kMaxLine, editor_line);
  return CompileSource(reader, compiler);
}

}  // namespace qh
