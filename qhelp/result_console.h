// Standard output for qhelp's results. Unlike the console of the two DOS
// programs, whose failures change nothing, a result that cannot be written
// must make qhelp fail: a full disk under "qhelp list x > out" would
// otherwise leave a cut listing and exit 0.
#ifndef QH_QHELP_RESULT_CONSOLE_H_
#define QH_QHELP_RESULT_CONSOLE_H_

#include <string>

#include "platform/posix_platform.h"

namespace qh {

class ResultConsole : public PosixPlatform {
 public:
  explicit ResultConsole(int fd) : PosixPlatform(fd), fd_(fd) {}

  void ConsoleWrite(std::string_view bytes) override;
  void ConsoleFlush() override;

  // The first write error (0 for none). A closed pipe (EPIPE) is not one:
  // the reader has all it wanted, as "qhelp show ... | head" shows.
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
  bool stopped_ = false;  // a write failed: the rest is dropped
  std::string held_;
};

}  // namespace qh

#endif  // QH_QHELP_RESULT_CONSOLE_H_
