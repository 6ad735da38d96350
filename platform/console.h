// Where a program's console text goes on POSIX: a part of PosixPlatform
// that can be swapped, so that one program ignores a lost console (the
// two DOS tools) and another fails when its results cannot be written
// (qhelp).
#ifndef QH_PLATFORM_CONSOLE_H_
#define QH_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace qh {

class Console {
 public:
  virtual ~Console() = default;
  // Takes text; it may be held back until Flush.
  virtual void Write(std::string_view bytes) = 0;
  // Writes out everything held back.
  virtual void Flush() = 0;
  // True when the text goes to a terminal, where a program may take the
  // whole screen.
  virtual bool IsTerminal() const { return false; }
  // True when the text goes into the regular file that descriptor fd has
  // open.
  virtual bool WritesInto(int fd) const {
    (void)fd;
    return false;
  }
};

// Console text held back in a buffer and written to a descriptor when the
// buffer holds `hold` bytes, on Flush and when the console is destroyed.
// A failing write never stops the program: it is recorded, and from then
// on the text is dropped, so that what was written stays a whole prefix.
// A descriptor of -1 stands for one that was closed: every write fails
// with EBADF.
class FdConsole : public Console {
 public:
  explicit FdConsole(int fd, size_t hold = 4096) : fd_(fd), hold_(hold) {}
  ~FdConsole() override { Flush(); }
  FdConsole(const FdConsole&) = delete;
  FdConsole& operator=(const FdConsole&) = delete;

  void Write(std::string_view bytes) override;
  void Flush() override;
  bool IsTerminal() const override;
  bool WritesInto(int fd) const override;

  // The errno of the first failing write, 0 when there was none. A pipe
  // whose reader went away (EPIPE) is none: the reader had all it wanted,
  // as "qhelp show ... | head" shows.
  int error() const { return error_; }

 private:
  int fd_;
  size_t hold_;
  int error_ = 0;
  bool stopped_ = false;
  std::string held_;
};

}  // namespace qh

#endif  // QH_PLATFORM_CONSOLE_H_
