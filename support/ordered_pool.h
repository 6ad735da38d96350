// Work shared out to a few threads and taken back in the order it was
// given: a pipeline for work whose results must keep the order of its input
// (the lines of a file, the pages of a site) while the pieces run side by
// side. One thread submits and takes back; the tasks run on the workers.
#ifndef QH_SUPPORT_ORDERED_POOL_H_
#define QH_SUPPORT_ORDERED_POOL_H_

#include <atomic>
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
  // A piece of work. worker tells which thread runs it (0 .. workers() - 1,
  // or 0 on the submitting thread), for state that each thread keeps.
  using Task = std::function<void(size_t worker)>;

  // Starts up to `workers` threads, fewer when the system gives no more.
  // Without any (0 asked, or none given) every task runs in Submit, on the
  // caller's thread.
  explicit OrderedPool(size_t workers);
  // Lets the tasks that are running finish, then ends the threads; tasks
  // not yet started are dropped.
  ~OrderedPool();
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // Hands a task to the threads.
  void Submit(Task task);
  // Waits until the oldest task not yet taken back has run, and takes it
  // back; false when there is none. After it, whatever that task wrote is
  // the caller's to read.
  bool TakeOldest();
  // Tasks given and not yet taken back. Only for the submitting thread.
  size_t pending() const { return tickets_.size(); }
  // The threads started.
  size_t workers() const { return threads_.size(); }

  // A number of workers for this process: one less than the cores it may
  // run on (UsableCores), at most limit, at least 0.
  static size_t WorkersFor(size_t limit);

 private:
  struct Ticket {
    explicit Ticket(Task t) : task(std::move(t)) {}
    Task task;
    std::atomic<bool> done{false};
  };
  void Work(size_t worker);

  std::mutex mutex_;
  std::condition_variable work_;   // a task waits, or the end came
  std::condition_variable done_;   // a task finished
  std::deque<Ticket*> queue_;      // given, not yet started
  std::atomic<size_t> queued_{0};  // queue_'s size, for a wait that spins
  std::deque<Ticket> tickets_;     // given, not yet taken back, oldest first
  std::atomic<bool> ending_{false};  // set under mutex_, read by waits that spin
  // Wake-ups cost more than the work of a small task: only a thread that
  // sleeps is woken, and a wait spins a while before it sleeps.
  size_t idle_ = 0;                // workers waiting for a task
  bool taking_ = false;            // the caller waits in TakeOldest
  std::vector<std::thread> threads_;
};

}  // namespace qh

#endif  // QH_SUPPORT_ORDERED_POOL_H_
