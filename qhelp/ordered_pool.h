// Work shared out to a few threads and taken back in the order it was
// given: a pipeline for commands whose output must keep the order of their
// input while the work per piece can run side by side.
#ifndef QH_QHELP_ORDERED_POOL_H_
#define QH_QHELP_ORDERED_POOL_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qh {

class OrderedPool {
 public:
  // workers threads (0: every task runs in Submit, on the caller's thread).
  explicit OrderedPool(size_t workers);
  // Waits for the tasks still running, then ends the threads.
  ~OrderedPool();
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // Hands a task to the threads.
  void Submit(std::function<void()> task);
  // Waits until the oldest task not yet taken back has run, and takes it
  // back; false when there is none. After it, whatever that task wrote is
  // the caller's to read.
  bool TakeOldest();
  // Tasks given and not yet taken back.
  size_t pending() const { return tickets_.size(); }

  // A number of workers for this machine: one less than its cores, at most
  // limit, at least 0.
  static size_t WorkersFor(size_t limit);

 private:
  struct Ticket {
    std::function<void()> task;
    bool done = false;
  };
  void Work();

  std::mutex mutex_;
  std::condition_variable work_;   // a task waits, or the end came
  std::condition_variable done_;   // a task finished
  std::deque<Ticket*> queue_;      // given, not yet started
  std::deque<Ticket> tickets_;     // given, not yet taken back, oldest first
  bool ending_ = false;
  // Wake-ups cost more than the work of a small task: only a thread that
  // waits is woken.
  size_t idle_ = 0;                // workers waiting for a task
  bool taking_ = false;            // the caller waits in TakeOldest
  std::vector<std::thread> threads_;
};

}  // namespace qh

#endif  // QH_QHELP_ORDERED_POOL_H_
