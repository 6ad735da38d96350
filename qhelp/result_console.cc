/*
 * Gathers output in memory and writes it to a file descriptor in large pieces, giving up for good
 * at the first failure and keeping its error code.
 */
#include "qhelp/result_console.h"

#include <unistd.h>

#include <cerrno>

namespace qh {
namespace {

constexpr size_t kHold = 64 * 1024;

}  // namespace

void ResultConsole::ConsoleWrite(std::string_view bytes) {
  if (stopped_) return;
  held_.append(bytes);
  if (held_.size() >= kHold) ConsoleFlush();
}

void ResultConsole::ConsoleFlush() {
  size_t done = 0;
  while (!stopped_ && done < held_.size()) {
    const ssize_t w = ::write(fd_, held_.data() + done, held_.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      stopped_ = true;
      // A reader that closed the pipe stops the output but is not recorded as an error.
      if (w < 0 && errno != EPIPE && error_ == 0) error_ = errno;
      if (w == 0 && error_ == 0) error_ = EIO;
      break;
    }
    done += static_cast<size_t>(w);
  }
  held_.clear();
}

}  // namespace qh
