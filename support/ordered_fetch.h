// Work that worker threads fetch for themselves, one piece at a time and
// in order, and do side by side, while one thread takes the results back
// in that order: a pipeline whose source must be read in order (the
// records of a file), whose pieces are worked on side by side, and whose
// results must be written in order again. Unlike OrderedPool, no thread
// hands the workers their work, so the thread that takes the results back
// does nothing else, and wakes no thread as long as the workers keep up.
#ifndef QH_SUPPORT_ORDERED_FETCH_H_
#define QH_SUPPORT_ORDERED_FETCH_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qh {

class OrderedFetch {
 public:
  // Fills slot (0 .. slots - 1) with the next piece of work; false when
  // there is none (the end of the source, or a failure the caller keeps).
  // One call at a time, in the order of the pieces.
  using Fetch = std::function<bool(size_t slot)>;
  // Does the work of the piece in slot, on the worker numbered worker
  // (0 .. workers - 1, for state that each worker keeps).
  using Work = std::function<void(size_t slot, size_t worker)>;

  // Starts up to `workers` threads (at least one) over `slots` slots (at
  // least 2), each fetching and working until fetch gives no more. When
  // the system gives no thread, the work is done in TakeNext as worker 0.
  // spin: the waits spin a while before they sleep (WaitWhileEqual).
  OrderedFetch(size_t slots, size_t workers, Fetch fetch, Work work, bool spin = true);
  // Stops the workers (those that work finish their piece) and ends them.
  ~OrderedFetch();
  OrderedFetch(const OrderedFetch&) = delete;
  OrderedFetch& operator=(const OrderedFetch&) = delete;

  // Waits until the next piece, in the order fetched, has been worked on:
  // true with its slot, whose contents are then the caller's until
  // Release; false once every piece fetched was taken (fetch gave no
  // more). Only for the thread that made the OrderedFetch.
  bool TakeNext(size_t* slot);
  // Gives the slot taken last back to be fetched into again.
  void Release();

 private:
  // One fetch and its work on the worker numbered worker; false when there
  // was no piece (or the end came).
  bool Step(size_t worker);

  Fetch fetch_;
  Work work_;
  std::vector<std::unique_ptr<std::atomic<uint32_t>>> state_;  // per slot
  std::mutex fetching_;          // one fetch at a time, in order
  uint64_t fetched_ = 0;         // pieces fetched (under fetching_)
  bool ended_ = false;           // fetch gave no more (under fetching_)
  std::atomic<bool> stopping_{false};
  const bool spin_;
  uint64_t taken_ = 0;           // pieces taken back
  std::vector<std::thread> threads_;
};

}  // namespace qh

#endif  // QH_SUPPORT_ORDERED_FETCH_H_
