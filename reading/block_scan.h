// A scan of line records in file order, shared out among threads: the
// calling thread reads the records in blocks of whole records, a pool of
// workers works on each block while the next ones are read, and the blocks
// come back to the calling thread in file order. The first blocks are
// small and few in flight, later ones large and many, so that a scan that
// ends early reads little and a long one keeps every thread busy. Memory
// stays within the blocks in flight, whatever the size of the file.
#ifndef QH_READING_BLOCK_SCAN_H_
#define QH_READING_BLOCK_SCAN_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "qhelp/line_records.h"
#include "reading/help_file.h"
#include "reading/record_blocks.h"
#include "support/ordered_pool.h"

namespace qh {

// The records a run of a scan reads.
struct ScanStretch {
  uint64_t from = 0;              // where the first one begins
  uint64_t records = UINT64_MAX;  // the most it reads (at least 1)
  // No read goes past stop while it lies ahead (see RecordBlockReader::Start).
  uint64_t stop = UINT64_MAX;
  // The records end before the first one that begins at stop or behind it.
  bool ends_at_stop = false;
};

// How a run of a scan ended, besides its status.
struct ScanEnd {
  bool stopped = false;  // a Take asked to stop
  uint64_t records = 0;  // whole records read
  bool cut = false;      // the file ends inside a record: cut_record
  CutRecord cut_record;
};

class BlockScan {
 public:
  // Works on the block in a slot; runs on a worker (or on the calling
  // thread when there are none), side by side with other blocks.
  using Work = std::function<void(size_t slot, const RecordBlock& block)>;
  // Takes the block in a slot back after its Work, on the calling thread,
  // in file order; false ends the run.
  using Take = std::function<bool(size_t slot, const RecordBlock& block)>;

  // Scans file, which must outlive the scan, on up to `threads` workers
  // (0: one per processor, at most 8). A file with fewer than 1 MiB of
  // records (records_bytes) is scanned on the calling thread alone.
  BlockScan(HelpFileReader& file, uint64_t records_bytes, unsigned threads);
  ~BlockScan();
  BlockScan(const BlockScan&) = delete;
  BlockScan& operator=(const BlockScan&) = delete;

  // Blocks that can be in flight at once. A job keeps what its Work finds
  // in a block per slot (0 .. slots() - 1), for the Take of that block.
  size_t slots() const { return blocks_.size(); }

  // Reads the records of stretch in blocks, gives each block to work and
  // then to take, until take returns false or the records end (a block may
  // hold records that begin behind stop, where a record runs on past it).
  // When a read fails, the blocks read before it are still worked on and
  // taken. Every Work of the run has ended when Run returns, and the scan
  // can run again, elsewhere in the file; its blocks go on growing from
  // where the last run left them. *end tells how it ended. 0 or the error
  // code of a read.
  int Run(const ScanStretch& stretch, const Work& work, const Take& take, ScanEnd* end);

 private:
  // The bytes of the next block, and how many blocks may be in flight.
  size_t NextBlockBytes() const;
  size_t Window() const;

  RecordBlockReader reader_;
  std::vector<RecordBlock> blocks_;  // the slots
  uint64_t given_ = 0;               // blocks read, over every run
  uint64_t taken_ = 0;               // blocks taken back, over every run
  std::atomic<bool> dropping_{false};  // the run ended: blocks in flight go unworked
  // Ends before the blocks, which its tasks work on.
  std::unique_ptr<OrderedPool> pool_;
};

}  // namespace qh

#endif  // QH_READING_BLOCK_SCAN_H_
