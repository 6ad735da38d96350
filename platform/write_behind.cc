#include "platform/write_behind.h"

#include <system_error>

namespace qh {

WriteBehind::WriteBehind(Platform& os, Handle handle) : os_(os), handle_(handle) {
  if (handle_ < 0) next_ = UINT64_MAX;
}

void WriteBehind::Stop() {
  next_ = UINT64_MAX;
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void WriteBehind::Hand(uint64_t upto) {
  next_ = upto + kStep;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    given_ = upto;
  }
  // The thread starts with the first step, so that a small file has none.
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      next_ = UINT64_MAX;  // without a thread, the rename sends it all
    }
    return;
  }
  wake_.notify_one();
}

void WriteBehind::Run() {
  uint64_t sent = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || given_ > sent; });
    if (given_ == sent) return;  // stopping, with all it was given sent
    const uint64_t upto = given_;
    lock.unlock();
    // A hint: the file's bytes are the same whether or not it is taken.
    os_.BeginWriteOut(handle_, sent, upto - sent);
    sent = upto;
    lock.lock();
  }
}

}  // namespace qh
