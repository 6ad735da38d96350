#include "support/ordered_pool.h"

#include <system_error>

#include "support/spin_wait.h"
#include "support/usable_cores.h"

namespace qh {

OrderedPool::OrderedPool(size_t workers) {
  for (size_t i = 0; i < workers; ++i) {
    // A system that gives no more threads leaves the work to those it
    // gave, or to the caller's thread alone.
    try {
      threads_.emplace_back([this, i] { Work(i); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

OrderedPool::~OrderedPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

size_t OrderedPool::WorkersFor(size_t limit) {
  const size_t cores = UsableCores();
  const size_t spare = cores > 1 ? cores - 1 : 0;
  return spare < limit ? spare : limit;
}

void OrderedPool::Submit(Task task) {
  if (threads_.empty()) {
    task(0);
    tickets_.emplace_back(nullptr);
    tickets_.back().done = true;
    return;
  }
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A deque keeps its elements in place as it grows at either end.
    tickets_.emplace_back(std::move(task));
    queue_.push_back(&tickets_.back());
    queued_ = queue_.size();
    wake = idle_ > 0;
  }
  if (wake) work_.notify_one();
}

bool OrderedPool::TakeOldest() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (tickets_.empty()) return false;
  // Only this thread takes tickets off, so the oldest stays in place.
  const Ticket& oldest = tickets_.front();
  if (!oldest.done) {
    lock.unlock();
    SpinUntil([&oldest] { return oldest.done.load(std::memory_order_acquire); });
    lock.lock();
  }
  taking_ = true;
  done_.wait(lock, [&oldest] { return oldest.done.load(); });
  taking_ = false;
  tickets_.pop_front();
  return true;
}

void OrderedPool::Work(size_t worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty() && !ending_) {
      lock.unlock();
      SpinUntil([this] {
        return queued_.load(std::memory_order_relaxed) > 0 || ending_.load(std::memory_order_relaxed);
      });
      lock.lock();
    }
    ++idle_;
    work_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    --idle_;
    if (ending_) return;
    Ticket* ticket = queue_.front();
    queue_.pop_front();
    queued_ = queue_.size();
    lock.unlock();
    ticket->task(worker);
    // Let go of what the task holds before the taker may reuse it.
    ticket->task = nullptr;
    lock.lock();
    ticket->done.store(true, std::memory_order_release);
    if (taking_) done_.notify_one();
  }
}

}  // namespace qh
