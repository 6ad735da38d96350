// Waiting for another thread without a system call when the wait is short.
// Waking a thread that sleeps costs the thread that wakes it about 10
// microseconds on a virtual machine, and the woken thread as much again:
// more than many of the waits between the threads of a pipeline last. So a
// wait spins a while first, and sleeps only when that was not enough.
#ifndef QH_SUPPORT_SPIN_WAIT_H_
#define QH_SUPPORT_SPIN_WAIT_H_

#include <atomic>
#include <chrono>
#include <cstdint>

namespace qh {

// How long a wait spins before it sleeps.
inline constexpr auto kSpinTime = std::chrono::microseconds(200);

inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins until ready() or kSpinTime has passed; returns ready().
template <typename Ready>
bool SpinUntil(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  for (unsigned k = 1;; ++k) {
    if (ready()) return true;
    SpinPause();
    if (k % 64 == 0 && std::chrono::steady_clock::now() > until) return ready();
  }
}

// Waits until `value` differs from `old`: spins (unless spin is unset),
// then sleeps in std::atomic's wait (which its notify wakes) and returns
// the new value. A thread that spins holds a core: where the threads that
// wait outnumber the cores, they would keep the working ones from theirs.
inline uint32_t WaitWhileEqual(const std::atomic<uint32_t>& value, uint32_t old,
                               bool spin = true) {
  uint32_t now;
  if (spin && SpinUntil([&] { return (now = value.load(std::memory_order_acquire)) != old; }))
    return now;
  for (;;) {
    value.wait(old, std::memory_order_acquire);
    if ((now = value.load(std::memory_order_acquire)) != old) return now;
  }
}

}  // namespace qh

#endif  // QH_SUPPORT_SPIN_WAIT_H_
