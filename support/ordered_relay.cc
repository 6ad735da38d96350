#include "support/ordered_relay.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "support/spin_wait.h"

namespace qh {
namespace {

// A slot's state: free to be fetched into, fetched and being worked on,
// or done and waiting to be passed on.
enum : uint32_t { kFree, kBusy, kDone };

class Relay {
 public:
  Relay(const OrderedRelay& jobs, size_t slots) : jobs_(jobs) {
    for (size_t i = 0; i < (slots < 2 ? 2 : slots); ++i)
      state_.push_back(std::make_unique<std::atomic<uint32_t>>(kFree));
  }

  void Loop() {
    while (Step()) {
    }
  }

 private:
  // One fetch, its work, and passing on what is next in order; false when
  // there was no piece.
  bool Step() {
    size_t slot;
    {
      std::lock_guard<std::mutex> lock(fetching_);
      if (ended_) return false;
      slot = fetched_ % state_.size();
      std::atomic<uint32_t>& state = *state_[slot];
      // The piece fetched a round of slots ago is passed on first.
      for (uint32_t now = state.load(std::memory_order_acquire); now != kFree;)
        now = WaitWhileEqual(state, now);
      if (!jobs_.fetch(slot)) {
        ended_ = true;
        return false;
      }
      state.store(kBusy, std::memory_order_relaxed);
      ++fetched_;
    }
    jobs_.work(slot);
    state_[slot]->store(kDone, std::memory_order_seq_cst);
    PassOn();
    return true;
  }

  // Passes on the pieces that are done, from the next in order on, unless
  // another thread does it: that thread looks once more after it stops,
  // so that a piece done meanwhile is not left behind. (Every step in one
  // order, seq_cst: a thread that finds the next piece not done, or the
  // other passing, has marked its own done before the passing thread
  // looks again, or sees the count that the passing thread left.)
  void PassOn() {
    for (;;) {
      const size_t next = passed_.load(std::memory_order_seq_cst) % state_.size();
      if (state_[next]->load(std::memory_order_seq_cst) != kDone) return;
      if (passing_.exchange(true, std::memory_order_seq_cst)) return;
      for (;;) {
        const uint64_t p = passed_.load(std::memory_order_relaxed);
        std::atomic<uint32_t>& state = *state_[p % state_.size()];
        if (state.load(std::memory_order_seq_cst) != kDone) break;
        jobs_.pass(p % state_.size());
        passed_.store(p + 1, std::memory_order_seq_cst);
        state.store(kFree, std::memory_order_release);
        state.notify_all();
      }
      passing_.store(false, std::memory_order_seq_cst);
    }
  }

  const OrderedRelay& jobs_;
  std::vector<std::unique_ptr<std::atomic<uint32_t>>> state_;  // per slot
  std::mutex fetching_;       // one fetch at a time, in order
  uint64_t fetched_ = 0;      // pieces fetched (under fetching_)
  bool ended_ = false;        // fetch gave no more (under fetching_)
  std::atomic<bool> passing_{false};  // a thread passes pieces on
  std::atomic<uint64_t> passed_{0};   // pieces passed on
};

}  // namespace

void OrderedRelay::Run(size_t slots, size_t helpers) {
  Relay relay(*this, slots);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) {
    // A system that gives no more threads leaves the work to those it
    // gave, or to this thread alone.
    try {
      threads.emplace_back([&relay] { relay.Loop(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  relay.Loop();
  // Each thread passes on what it finished last, or sees another do it.
  for (std::thread& t : threads) t.join();
}

}  // namespace qh
