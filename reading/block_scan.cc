#include "reading/block_scan.h"

#include <algorithm>

#include "support/usable_cores.h"

namespace qh {
namespace {

// Blocks grow from kFirstBlock, doubling, to kBlock, the size that keeps
// a thread's work on a block well above the cost of handing it over.
constexpr size_t kFirstBlock = 32 * 1024;
constexpr size_t kBlock = 256 * 1024;
// Below this many bytes of records, threads cost more than they save.
constexpr uint64_t kParallelFrom = 1024 * 1024;
constexpr unsigned kMaxThreads = 8;

}  // namespace

BlockScan::BlockScan(HelpFileReader& file, uint64_t records_bytes, unsigned threads)
    : reader_(file, kBlock) {
  if (threads == 0)
    threads = std::min(static_cast<unsigned>(UsableCores()), kMaxThreads);
  if (records_bytes < kParallelFrom) threads = 1;
  pool_ = std::make_unique<OrderedPool>(threads > 1 ? threads : 0);
  // Two blocks per worker: one worked on, one read and waiting.
  blocks_.resize(pool_->workers() > 0 ? 2 * pool_->workers() : 1);
}

BlockScan::~BlockScan() = default;

size_t BlockScan::NextBlockBytes() const {
  return given_ >= 3 ? kBlock : kFirstBlock << given_;
}

size_t BlockScan::Window() const {
  // One block in flight at first, two more for each one taken back: a scan
  // that finds what it looks for in its first block has read no further.
  return static_cast<size_t>(std::min<uint64_t>(blocks_.size(), 1 + 2 * taken_));
}

int BlockScan::Run(const ScanStretch& stretch, const Work& work, const Take& take,
                   ScanEnd* end) {
  *end = ScanEnd{};
  dropping_ = false;
  int failure = reader_.Start(stretch.from, stretch.stop);
  const uint64_t max_records = stretch.records;
  bool more = failure == 0 && max_records > 0;
  size_t oldest = 0, pending = 0;  // the slots in flight: oldest, oldest + 1, ...
  const size_t slots = blocks_.size();
  while (more || pending > 0) {
    while (more && pending < Window()) {
      const size_t slot = (oldest + pending) % slots;
      RecordBlock& block = blocks_[slot];
      const uint64_t left = max_records - end->records;
      const size_t most = left < SIZE_MAX ? static_cast<size_t>(left) : SIZE_MAX;
      if (int code = reader_.Next(most, NextBlockBytes(), &block)) {
        failure = code;
        more = false;
        break;
      }
      if (block.count == 0) {
        end->cut = reader_.CutOff(&end->cut_record);
        more = false;
        break;
      }
      ++given_;
      end->records += block.count;
      more = end->records < max_records &&
             !(stretch.ends_at_stop && reader_.position() >= stretch.stop);
      pool_->Submit([this, slot, &work](size_t) {
        if (!dropping_) work(slot, blocks_[slot]);
      });
      ++pending;
    }
    if (pending == 0) break;
    pool_->TakeOldest();
    ++taken_;
    const size_t slot = oldest;
    oldest = (oldest + 1) % slots;
    --pending;
    if (!end->stopped && !take(slot, blocks_[slot])) {
      end->stopped = true;
      more = false;
      // The blocks still in flight are only waited for.
      dropping_ = true;
    }
  }
  return failure;
}

}  // namespace qh
