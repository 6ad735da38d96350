// Starting the system writing a file out to its device behind the thread
// that writes it, a step at a time, on a thread of its own (started with
// the first step). On ext4 the
// rename that puts a new file in the place of an old one sends out all of
// the new file that has not gone yet, while the caller waits; sent out
// along the way, only the last step is left for it.
#ifndef QH_PLATFORM_WRITE_BEHIND_H_
#define QH_PLATFORM_WRITE_BEHIND_H_

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace qh {

class WriteBehind {
 public:
  // The bytes written to handle (a file; -1: nothing is done) after which
  // they are sent out.
  static constexpr uint64_t kStep = 1024 * 1024;

  WriteBehind(Platform& os, Handle handle);
  ~WriteBehind() { Stop(); }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // The file holds what was written to it up to byte upto. Called by the
  // one thread that writes (or by one at a time); costs a comparison until
  // a step more is written.
  void Written(uint64_t upto) {
    if (upto >= next_) Hand(upto);
  }
  // Waits for the thread to send what it was given, and ends it; what was
  // written past the last step is left to closing or renaming the file.
  // The handle may be closed once this returns.
  void Stop();

 private:
  void Hand(uint64_t upto);
  void Run();

  Platform& os_;
  const Handle handle_;
  uint64_t next_ = kStep;  // of the writing thread
  std::mutex mutex_;       // guards what follows
  std::condition_variable wake_;
  uint64_t given_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qh

#endif  // QH_PLATFORM_WRITE_BEHIND_H_
