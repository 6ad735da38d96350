/*
 * Collects console output in held_ and writes it to a descriptor once hold_ bytes are there or
 * Flush is called.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace qh {

void FdConsole::Write(std::string_view bytes) {
  if (stopped_) return;
  held_.append(bytes);
  if (held_.size() >= hold_) Flush();
}

bool FdConsole::IsTerminal() const { return ::isatty(fd_) == 1; }

bool FdConsole::WritesInto(int fd) const {
  struct stat mine, theirs;
  if (::fstat(fd_, &mine) != 0 || ::fstat(fd, &theirs) != 0) return false;
  // A terminal or a pipe may well be both; only a file can be written over.
  return S_ISREG(mine.st_mode) && mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

// Goes on after partial or interrupted writes. Any other failure stops the console for good and
// drops held bytes; EPIPE does so without setting error_.
void FdConsole::Flush() {
  size_t done = 0;
  while (!stopped_ && done < held_.size()) {
    const ssize_t w = ::write(fd_, held_.data() + done, held_.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      stopped_ = true;
      if (error_ == 0 && (w == 0 || errno != EPIPE)) error_ = w == 0 ? EIO : errno;
      break;
    }
    done += static_cast<size_t>(w);
  }
  held_.clear();
}

}  // namespace qh
