// Paging: when results go to a terminal, a command that shows text to read
// sends it through the user's pager, as git and man do.
#ifndef QH_CLI_PAGER_H_
#define QH_CLI_PAGER_H_

#include <sys/types.h>

#include <functional>
#include <string>

namespace qh {

class Pager {
 public:
  virtual ~Pager() = default;
  // Called once before the first result of a paged command; from then on
  // the results go through the pager, when there is one for them.
  virtual void Start() = 0;
};

// The pager on a real terminal. Start does nothing unless standard output
// is a terminal; then it runs $PAGER (by the shell, as git does), or
// "less -R" when PAGER is unset and less can be found, with LESS=FRX when
// LESS is unset (so that a short text is printed and less ends at once).
// An empty PAGER, or "cat", means no pager. Standard output, and standard
// error when it is the terminal too, go to the pager's input until Finish.
class TerminalPager : public Pager {
 public:
  // flush writes out what the results hold back; it is called before the
  // output moves to the pager and before the pager's input is closed.
  explicit TerminalPager(std::function<void()> flush) : flush_(std::move(flush)) {}
  ~TerminalPager() override { Finish(); }
  TerminalPager(const TerminalPager&) = delete;
  TerminalPager& operator=(const TerminalPager&) = delete;

  void Start() override;
  // Closes the pager's input, puts standard output and standard error back
  // and waits for the pager to end. "" when all is well (or no pager ran),
  // else a message for a pager that could not be run (its shell ended with
  // status 126 or 127), since the results then never reached the screen.
  std::string Finish();

  // The command Start runs, "" for none: PAGER when it is set, else
  // "less -R" when less lies on PATH.
  static std::string Command();

 private:
  std::function<void()> flush_;
  pid_t child_ = -1;
  int saved_stdout_ = -1;
  int saved_stderr_ = -1;
  std::string command_;
};

}  // namespace qh

#endif  // QH_CLI_PAGER_H_
