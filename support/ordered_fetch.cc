#include "support/ordered_fetch.h"

#include <system_error>

#include "support/spin_wait.h"

namespace qh {
namespace {

// A slot's state: free to be fetched into, fetched and being worked on,
// done and waiting to be taken, or the place after the last piece.
enum : uint32_t { kFree, kBusy, kDone, kEnd };

}  // namespace

OrderedFetch::OrderedFetch(size_t slots, size_t workers, Fetch fetch, Work work, bool spin)
    : fetch_(std::move(fetch)), work_(std::move(work)), spin_(spin) {
  for (size_t i = 0; i < (slots < 2 ? 2 : slots); ++i)
    state_.push_back(std::make_unique<std::atomic<uint32_t>>(kFree));
  for (size_t i = 0; i < (workers < 1 ? 1 : workers); ++i) {
    // A system that gives no more threads leaves the work to those it
    // gave, or to the taking thread alone.
    try {
      threads_.emplace_back([this, i] {
        while (Step(i)) {
        }
      });
    } catch (const std::system_error&) {
      break;
    }
  }
}

OrderedFetch::~OrderedFetch() {
  stopping_ = true;
  // A worker that waits for a slot to come free sees the stop.
  for (auto& state : state_) {
    state->store(kFree, std::memory_order_release);
    state->notify_all();
  }
  for (std::thread& t : threads_) t.join();
}

bool OrderedFetch::Step(size_t worker) {
  size_t slot;
  {
    std::lock_guard<std::mutex> lock(fetching_);
    if (ended_ || stopping_) return false;
    slot = fetched_ % state_.size();
    std::atomic<uint32_t>& state = *state_[slot];
    for (uint32_t now = state.load(std::memory_order_acquire); now != kFree;)
      now = WaitWhileEqual(state, now, spin_);
    if (stopping_) return false;
    if (!fetch_(slot)) {
      ended_ = true;
      // The taker, waiting for this slot's piece, learns there is none.
      state.store(kEnd, std::memory_order_release);
      state.notify_all();
      return false;
    }
    state.store(kBusy, std::memory_order_relaxed);
    ++fetched_;
  }
  work_(slot, worker);
  state_[slot]->store(kDone, std::memory_order_release);
  state_[slot]->notify_all();
  return true;
}

bool OrderedFetch::TakeNext(size_t* slot) {
  const size_t at = taken_ % state_.size();
  std::atomic<uint32_t>& state = *state_[at];
  uint32_t now = state.load(std::memory_order_acquire);
  // Without workers the work is done here.
  if (threads_.empty() && now == kFree) {
    Step(0);
    now = state.load(std::memory_order_acquire);
  }
  while (now != kDone && now != kEnd) now = WaitWhileEqual(state, now, spin_);
  if (now == kEnd) return false;
  *slot = at;
  ++taken_;
  return true;
}

void OrderedFetch::Release() {
  std::atomic<uint32_t>& state = *state_[(taken_ - 1) % state_.size()];
  state.store(kFree, std::memory_order_release);
  state.notify_all();
}

}  // namespace qh
