// MatchAll: the calling thread reads the line records in blocks of whole
// records and hands each block to a pool of workers that unpack, label and
// match its lines; the blocks' matches come back to the calling thread in
// file order. Unpacking is most of the work of a search, and it splits
// across processors without any shared state.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "decompiler/line_unpacker.h"
#include "qhelp/line_records.h"
#include "qhelp/search.h"
#include "reading/help_file_impl.h"
#include "reading/record_blocks.h"
#include "support/ordered_pool.h"

namespace qh {
namespace {

constexpr size_t kBlock = 256 * 1024;
// Below this many bytes of records, threads cost more than they save.
constexpr uint64_t kParallelFrom = 1024 * 1024;
constexpr unsigned kMaxThreads = 8;

struct Block {
  RecordBlock records;
  std::vector<Line> matches;
  // A line's number counts from the start of its section, which may lie in
  // an earlier block: the worker counts from the block's start instead for
  // the lines of the section that the block begins in, and the calling
  // thread, which knows the blocks before, adds what it counted. Those
  // lines are the first `continuing` matches.
  size_t continuing = 0;
  size_t first_section = 0;
  size_t last_section = 0;
  size_t last_run = 0;    // records of the last section in the block
  bool one_run = true;    // every record of the block is in first_section
};

// Unpacks, labels and matches the records of a block.
void MatchBlock(const HelpFileImpl& impl, const Matcher& matcher, Block& block) {
  uint8_t text[kMaxText];
  const RecordBlock& records = block.records;
  size_t run_start = 0;  // where the current section's records begin in the block
  size_t at = 0;
  for (size_t i = 0; i < records.count; ++i) {
    const uint64_t position = records.position + at;
    const size_t section = impl.SectionAt(position);
    if (i == 0) {
      block.first_section = block.last_section = section;
    } else if (section != block.last_section) {
      block.last_section = section;
      block.one_run = false;
      run_start = i;
    }
    const uint8_t* record = records.bytes.data() + at;
    at += 1 + record[0];
    const size_t n = UnpackLine(record + 1, record[0], text);
    size_t begin, end;
    if (!matcher.Find(std::string_view(reinterpret_cast<const char*>(text), n), 0, &begin, &end))
      continue;
    Line line;
    line.position = position;
    line.section = section;
    line.number = i - run_start;
    DecodeLineRecord(record, &line);
    if (block.one_run) ++block.continuing;
    block.matches.push_back(std::move(line));
  }
  block.last_run = records.count - run_start;
}

class MatchRun {
 public:
  MatchRun(HelpFile& file, const Matcher& matcher, unsigned threads)
      : impl_(file.impl()), matcher_(matcher), blocks_(impl_.reader(), kBlock) {
    const uint64_t records = file.size() - static_cast<uint64_t>(file.records_at());
    if (threads == 0) threads = std::min(std::max(1u, std::thread::hardware_concurrency()), kMaxThreads);
    if (records < kParallelFrom) threads = 1;
    threads_ = threads;
    records_at_ = static_cast<uint64_t>(file.records_at());
  }

  int Run(const LineVisitor& visit, MatchAllEnd* end) {
    std::deque<std::unique_ptr<Block>> blocks;  // in file order
    // Ends before the blocks, which its tasks work on.
    OrderedPool pool(threads_ > 1 ? threads_ : 0);
    if (pool.workers() == 0) threads_ = 1;
    const size_t in_flight = threads_ * 2;
    bool more = true;
    int failure = blocks_.Start(records_at_);  // of a read: the blocks before it are still delivered
    if (failure != 0) more = false;
    while (more || !blocks.empty()) {
      while (more && blocks.size() < in_flight) {
        auto block = std::make_unique<Block>();
        if (int code = blocks_.Next(SIZE_MAX, kBlock, &block->records)) {
          failure = code;
          more = false;
          break;
        }
        if (block->records.count == 0) {
          CutRecord cut;
          if (end != nullptr && blocks_.CutOff(&cut)) end->cut_off = true;
          more = false;
          break;
        }
        Block* given = block.get();
        pool.Submit([this, given](size_t) { MatchBlock(impl_, matcher_, *given); });
        blocks.push_back(std::move(block));
      }
      if (blocks.empty()) break;
      pool.TakeOldest();
      const std::unique_ptr<Block> oldest = std::move(blocks.front());
      blocks.pop_front();
      if (!Deliver(*oldest, visit)) return failure;
    }
    return failure;
  }

 private:
  // Numbers the block's lines within their sections and hands them to
  // visit; false when visit asked to stop.
  bool Deliver(Block& block, const LineVisitor& visit) {
    const size_t before = started_ && block.first_section == section_ ? records_in_section_ : 0;
    for (size_t i = 0; i < block.matches.size(); ++i) {
      Line& line = block.matches[i];
      if (i < block.continuing) line.number += before;
      if (!visit(line)) return false;
    }
    records_in_section_ = block.one_run ? before + block.records.count : block.last_run;
    section_ = block.last_section;
    started_ = true;
    return true;
  }

  HelpFileImpl& impl_;
  const Matcher& matcher_;
  RecordBlockReader blocks_;
  unsigned threads_ = 1;
  uint64_t records_at_ = 0;
  // The blocks delivered so far: the section of their last record, and
  // how many records of it they held.
  size_t section_ = 0;
  size_t records_in_section_ = 0;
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
