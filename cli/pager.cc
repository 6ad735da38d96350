/*
 * Sends standard output through the user's pager. Start picks the command, forks a shell that
 * reads from a pipe, and points descriptor 1, and 2 if it is a terminal, at that pipe; Finish
 * flushes, restores both and waits for the child. child_ is the state they share: it is set only
 * while a pager runs, so a second Start, or a Finish without one, does nothing.
 */
#include "cli/pager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "qhelp/display.h"

namespace qh {
namespace {

// An empty PATH entry means the current folder: "/a::/b" tries /a, "." and /b in turn.
bool OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

// A descriptor's copy that an exec closes.
int Keep(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

}  // namespace

// An empty result means no pager, which a blank PAGER or "cat" asks for. Blanks around the command
// are dropped: " less -R " gives "less -R".
std::string TerminalPager::Command() {
  if (const char* pager = std::getenv("PAGER")) {
    std::string command = pager;
    const size_t first = command.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    command = command.substr(first, command.find_last_not_of(" \t") - first + 1);
    return command == "cat" ? "" : command;
  }
  return OnPath("less") ? "less -R" : "";
}

void TerminalPager::Start() {
  if (child_ >= 0 || !::isatty(1)) return;
  command_ = Command();
  if (command_.empty()) return;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;  // no pager: the terminal
  // Text buffered so far goes to the terminal before descriptor 1 becomes the pipe, and the child
  // does not inherit it unwritten.
  flush_();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return;
  }
  if (pid == 0) {
    ::dup2(pipe_fds[0], 0);
    ::setenv("LESS", "FRX", 0);
    ::setenv("LV", "-c", 0);
    ::execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[0]);
  saved_stdout_ = Keep(1);
  ::dup2(pipe_fds[1], 1);
  // Messages on the same terminal would break into the pager's screen.
  if (::isatty(2)) {
    saved_stderr_ = Keep(2);
    ::dup2(pipe_fds[1], 2);
  }
  ::close(pipe_fds[1]);
  // Ctrl-C is the pager's: qhelp waits for it instead of leaving it behind.
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
  child_ = pid;
}

std::string TerminalPager::Finish() {
  if (child_ < 0) return "";
  // Must come while descriptor 1 is still the pipe, or the last text would miss the pager.
  flush_();
  // Putting back the descriptors closes the last writing end of the pipe.
  if (saved_stdout_ >= 0) ::dup2(saved_stdout_, 1), ::close(saved_stdout_);
  if (saved_stderr_ >= 0) ::dup2(saved_stderr_, 2), ::close(saved_stderr_);
  saved_stdout_ = saved_stderr_ = -1;
  int status = 0;
  pid_t done;
  // A signal may interrupt the wait; giving up then would leave the pager behind, still using the
  // terminal.
  do done = ::waitpid(child_, &status, 0); while (done < 0 && errno == EINTR);
  child_ = -1;
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
  // A shell exits with 127 for a command not found and 126 for one it cannot execute; the child
  // also uses 127 when the shell itself does not start.
  if (done > 0 && WIFEXITED(status) &&
      (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127))
    return "the pager \"" + TerminalSafe(command_) + "\" could not be run (exit status " +
           std::to_string(WEXITSTATUS(status)) + "); set PAGER, or use --no-pager";
  return "";
}

}  // namespace qh
