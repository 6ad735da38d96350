// A few threads that work through jobs and hand them back in the order they
// came: the export renders chapters side by side, while one thread reads
// the file and writes the pages in order.
#ifndef QH_EXPORTER_ORDERED_WORKERS_H_
#define QH_EXPORTER_ORDERED_WORKERS_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qh {

template <typename Job>
class OrderedWorkers {
 public:
  // work(job, worker) runs on one of `threads` threads (at least one);
  // worker (0..threads-1) tells which, for state a thread keeps.
  OrderedWorkers(size_t threads, std::function<void(Job&, size_t)> work)
      : work_(std::move(work)) {
    for (size_t i = 0; i < (threads == 0 ? 1 : threads); ++i)
      threads_.emplace_back([this, i] { Serve(i); });
  }

  // Stops the threads; jobs not yet started are dropped.
  ~OrderedWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  // Adds a job behind the others.
  void Submit(std::unique_ptr<Job> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back({std::move(job), false});
    }
    wake_.notify_all();
  }

  // Jobs submitted and not yet taken back.
  size_t pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
  }

  // The oldest job, once its work is done; null when none is pending.
  std::unique_ptr<Job> TakeFront() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (queue_.empty()) return nullptr;
    done_.wait(lock, [this] { return queue_.front().done; });
    std::unique_ptr<Job> job = std::move(queue_.front().job);
    queue_.pop_front();
    --started_;
    return job;
  }

 private:
  struct Entry {
    std::unique_ptr<Job> job;
    bool done;
  };

  void Serve(size_t worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || started_ < queue_.size(); });
      if (stopping_) return;
      // A deque keeps its elements in place as others come and go, and an
      // entry is taken back only once done.
      Entry& entry = queue_[started_++];
      lock.unlock();
      work_(*entry.job, worker);
      lock.lock();
      entry.done = true;
      done_.notify_all();
    }
  }

  std::function<void(Job&, size_t)> work_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Entry> queue_;
  size_t started_ = 0;  // queue_[0..started_) are started
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace qh

#endif  // QH_EXPORTER_ORDERED_WORKERS_H_
