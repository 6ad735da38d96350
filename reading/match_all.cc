// MatchAll: the calling thread reads the line records in blocks, cut at
// record boundaries, and hands each block to a pool of workers that unpack
// and match its lines; the blocks' matches come back to the calling thread
// in file order. Unpacking is most of the work of a search, and it splits
// across processors without any shared state.
#include <algorithm>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "decompiler/line_unpacker.h"
#include "qhelp/search.h"
#include "reading/help_file_impl.h"
#include "support/ordered_pool.h"

namespace qh {
namespace {

constexpr size_t kBlock = 256 * 1024;
// Below this many bytes of records, threads cost more than they save.
constexpr uint64_t kParallelFrom = 1024 * 1024;
constexpr unsigned kMaxThreads = 8;

struct Block {
  std::vector<uint8_t> bytes;  // whole line records
  uint64_t position = 0;       // of its first record
  size_t section = 0, number = 0;  // of its first record
  std::vector<Line> matches;
};

// Unpacks and matches the records of a block.
void MatchBlock(const HelpFileImpl& impl, const Matcher& matcher, Block& block) {
  uint8_t text[kMaxText];
  ShortString record;
  size_t section = block.section, number = block.number;
  for (size_t at = 0; at < block.bytes.size();) {
    const uint64_t position = block.position + at;
    const size_t now = impl.SectionAt(position);
    if (at > 0) number = now == section ? number + 1 : 0;
    section = now;
    const size_t length = block.bytes[at];
    const uint8_t* packed = block.bytes.data() + at + 1;
    at += 1 + length;
    const size_t n = UnpackLine(packed, length, text);
    size_t begin, end;
    if (!matcher.Find(std::string_view(reinterpret_cast<const char*>(text), n), 0, &begin, &end))
      continue;
    Line line;
    line.position = position;
    line.section = section;
    line.number = number;
    record.length = static_cast<uint8_t>(length);
    std::copy(packed, packed + length, record.chars);
    DecodeRecord(record, &line);
    block.matches.push_back(std::move(line));
  }
}

class MatchRun {
 public:
  MatchRun(HelpFile& file, const Matcher& matcher, unsigned threads)
      : file_(file), impl_(file.impl()), matcher_(matcher) {
    const uint64_t records = file.size() - static_cast<uint64_t>(file.records_at());
    if (threads == 0) threads = std::min(std::max(1u, std::thread::hardware_concurrency()), kMaxThreads);
    if (records < kParallelFrom) threads = 1;
    threads_ = threads;
  }

  int Run(const LineVisitor& visit, MatchAllEnd* end) {
    next_ = static_cast<uint64_t>(file_.records_at());
    record_at_ = next_;
    std::deque<std::unique_ptr<Block>> blocks;  // in file order
    // Ends before the blocks, which its tasks work on.
    OrderedPool pool(threads_ > 1 ? threads_ : 0);
    if (pool.workers() == 0) threads_ = 1;
    const size_t in_flight = threads_ * 2;
    bool more = true;
    int failure = 0;  // of a read: the blocks before it are still delivered
    while (more || !blocks.empty()) {
      while (more && blocks.size() < in_flight) {
        auto block = std::make_unique<Block>();
        bool got_one = false;
        if (int code = ReadBlock(block.get(), &got_one, end)) {
          failure = code;
          more = false;
          break;
        }
        more = got_one && next_ < file_.size();
        if (!got_one) break;
        if (block->bytes.empty()) continue;
        Block* given = block.get();
        pool.Submit([this, given](size_t) { MatchBlock(impl_, matcher_, *given); });
        blocks.push_back(std::move(block));
        if (!more) break;
      }
      if (blocks.empty()) break;
      pool.TakeOldest();
      const std::unique_ptr<Block> oldest = std::move(blocks.front());
      blocks.pop_front();
      for (const Line& line : oldest->matches)
        if (!visit(line)) return failure;
    }
    return failure;
  }

 private:
  // Reads the next block, cut behind its last whole record. false at the
  // end of the records.
  int ReadBlock(Block* block, bool* got_one, MatchAllEnd* end) {
    *got_one = false;
    const uint64_t size = file_.size();
    if (next_ >= size) return 0;
    block->bytes = std::move(carry_);
    carry_.clear();
    const size_t have = block->bytes.size();
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlock, size - next_));
    block->bytes.resize(have + want);
    size_t got = 0;
    if (int code = impl_.reader().ReadAt(static_cast<uint32_t>(next_), block->bytes.data() + have,
                                         want, &got))
      return code;
    block->bytes.resize(have + got);
    next_ += got;
    const bool last = got < want || next_ >= size;
    // Walk the length bytes: the block keeps its whole records; the cut
    // one goes on to the next, or at the end of the file is cut off.
    size_t at = 0;
    size_t section = section_, number = number_;
    bool first = true;
    while (at < block->bytes.size() && at + 1 + block->bytes[at] <= block->bytes.size()) {
      const size_t now = impl_.SectionAt(record_at_);
      number = first && !started_ ? 0 : now == section ? number + 1 : 0;
      if (first) {
        block->position = record_at_;
        block->section = now;
        block->number = number;
      }
      started_ = true;
      first = false;
      section = now;
      const size_t length = 1 + block->bytes[at];
      at += length;
      record_at_ += length;
    }
    section_ = section;
    number_ = number;
    carry_.assign(block->bytes.begin() + static_cast<std::ptrdiff_t>(at), block->bytes.end());
    block->bytes.resize(at);
    if (last) {
      if (!carry_.empty() && end != nullptr) end->cut_off = true;
      carry_.clear();
      next_ = size;
    }
    *got_one = true;
    return 0;
  }

  HelpFile& file_;
  HelpFileImpl& impl_;
  const Matcher& matcher_;
  unsigned threads_ = 1;

  // The reading, on the calling thread.
  uint64_t next_ = 0;       // next byte to read
  uint64_t record_at_ = 0;  // position of the next whole record
  std::vector<uint8_t> carry_;
  size_t section_ = 0, number_ = 0;  // of the last record walked
  bool started_ = false;
};

}  // namespace

int MatchAll(HelpFile& file, const Matcher& matcher, const LineVisitor& visit, unsigned threads,
             MatchAllEnd* end) {
  if (end != nullptr) *end = MatchAllEnd{};
  MatchRun run(file, matcher, threads);
  return run.Run(visit, end);
}

}  // namespace qh
