/*
 * Starts a program with chosen descriptors and limits and reports how it ended. RunProgram
 * prepares the strings and pipes, forks, and drops its copies of the child's ends, while Child
 * turns those ends into descriptors 0, 1 and 2 and calls execve. Exchange then moves data until
 * the pipes close. After that the parent reaps the child and reads the status pipe, which holds an
 * errno if the start failed and nothing if exec succeeded.
 */
#include "tests/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

namespace qh::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr std::chrono::seconds kDeadline{30};

// The -1 makes a second call do nothing and tells the poll loop that this end is finished.
void CloseIf(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Between fork and exec the child makes system calls only. A failure goes
// back through status_fd (closed by a successful exec) as an errno value.
struct ChildFds {
  // For in, out and err, -1 means that the program starts with that descriptor closed.
  int in = -1, out = -1, err = -1, status = -1;
};

// _exit skips the exit handlers and stdio buffers that the child copied from the test process.
[[noreturn]] void ChildFailed(int status_fd) {
  int code = errno;
  (void)!::write(status_fd, &code, sizeof code);
  ::_exit(127);
}

[[noreturn]] void Child(const std::string& binary, char* const argv[], char* const envp[],
                        const RunOptions& options, ChildFds fds) {
  auto fail = [&fds]() { ChildFailed(fds.status); };
  ::signal(SIGPIPE, options.sigpipe_ignored ? SIG_IGN : SIG_DFL);
  // This precedes execve, so a relative binary path is looked up from options.cwd.
  if (::chdir(options.cwd.c_str()) != 0) fail();
  if (options.file_size_limit) {
    ::signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored on exec
    struct rlimit limit = {*options.file_size_limit, *options.file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) fail();
  }
  if (options.unprivileged && ::geteuid() == 0) {
    // Groups go first, because after setuid the process no longer has the right to change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
        ::setuid(kNobody) != 0)
      fail();
  }
  const int wanted[3] = {fds.in, fds.out, fds.err};
  // RunProgram keeps the sources at 3 or above, so no dup2 overwrites one still needed, and each
  // copy loses the close-on-exec flag.
  for (int target = 0; target < 3; ++target) {
    if (wanted[target] < 0) {
      ::close(target);
    } else if (::dup2(wanted[target], target) < 0) {
      fail();
    }
  }
  // Only 0, 1, 2 and the status pipe (closed on exec) reach the program.
  ::close_range(3, static_cast<unsigned>(fds.status) - 1, 0);
  ::close_range(static_cast<unsigned>(fds.status) + 1, ~0U, 0);
  ::execve(binary.c_str(), argv, envp);
  ChildFailed(fds.status);
}

// Feeds the child's standard input and collects its standard output and
// error until both are closed. A child that hangs is killed at the
// deadline, so that a fault shows as a failure and not as a stuck test.
void Exchange(pid_t pid, int& in_fd, const std::string& in_bytes, int& out_fd,
              int& err_fd, RunResult& result) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  size_t fed = 0;
  if (in_fd >= 0 && in_bytes.empty()) CloseIf(in_fd);
  while (in_fd >= 0 || out_fd >= 0 || err_fd >= 0) {
    // After the kill the loop goes on, to collect what the child had already written; timed_out
    // prevents a second kill.
    if (!result.timed_out && std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      result.timed_out = true;
      CloseIf(in_fd);
    }
    // poll skips negative descriptors and gives them zero revents, so closed ends can keep their
    // slots.
    struct pollfd polls[3] = {{in_fd, POLLOUT, 0},
                              {out_fd, POLLIN, 0},
                              {err_fd, POLLIN, 0}};
    // The one-second timeout brings the loop back to the deadline check even when the child is
    // silent.
    if (::poll(polls, 3, 1000) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event counts, not just POLLOUT: if the child closed its input, the write fails with
    // EPIPE and this end is closed.
    if (in_fd >= 0 && polls[0].revents != 0) {
      // A write may be partial: of 100000 bytes with room for 65536, the next write starts at
      // 65536 with 34464 left.
      ssize_t w = ::write(in_fd, in_bytes.data() + fed, in_bytes.size() - fed);
      if (w > 0) fed += static_cast<size_t>(w);
      if ((w < 0 && errno != EINTR && errno != EAGAIN) || fed == in_bytes.size())
        CloseIf(in_fd);
    }
    int* readers[2] = {&out_fd, &err_fd};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
      // A hang-up counts too, since read then gives the remaining bytes and finally 0.
      if (*readers[i] < 0 || polls[i + 1].revents == 0) continue;
      char buffer[4096];
      ssize_t r = ::read(*readers[i], buffer, sizeof buffer);
      if (r > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        CloseIf(*readers[i]);
      }
    }
  }
  CloseIf(in_fd);
}

}  // namespace

RunResult RunProgram(const std::string& binary,
                     const std::vector<std::string>& args,
                     const RunOptions& options) {
  RunResult result;
  // A child that stops reading its standard input must not end the test.
  ::signal(SIGPIPE, SIG_IGN);
  // Descriptors made below must not land on 0, 1 or 2 (a test runner may
  // start this process without them).
  for (int fd = 0; fd < 3; ++fd) {
    // open returns the lowest free number, so going upwards fills exactly the missing one.
    if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", O_RDWR);
  }

  std::vector<std::string> words = {binary};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into words, which must not grow or change from here until the fork.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The environment is made here: between fork and exec only system calls.
  std::vector<std::string> env_words = options.env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // An inherited entry is dropped only when the whole name matches: "PATH=x" replaces PATH but
    // not PATHS.
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& set : options.env)
      replaced |= set.size() > name.size() && set.compare(0, name.size(), name) == 0 &&
                  set[name.size()] == '=';
    if (!replaced) env_words.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& word : env_words) envp.push_back(word.data());
  envp.push_back(nullptr);

  // Parent ends: in_w, out_r, err_r; child ends go into `child`.
  int in_w = -1, out_r = -1, err_r = -1;
  ChildFds child;
  int p[2];
  auto fail_setup = [&]() {
    // Saved before the closes below, which may change errno.
    result.start_errno = errno;
    for (int* fd : {&in_w, &out_r, &err_r, &child.in, &child.out, &child.err,
                    &child.status})
      CloseIf(*fd);
    return result;
  };
  if (options.close_stdin) {
  } else if (options.stdin_fd >= 0) {
    // The copy is numbered 3 or above, and closing it later leaves the caller's descriptor open.
    if ((child.in = ::fcntl(options.stdin_fd, F_DUPFD_CLOEXEC, 3)) < 0) return fail_setup();
  } else if (options.stdin_bytes) {
    if (::pipe2(p, O_CLOEXEC) != 0) return fail_setup();
    child.in = p[0];
    // Made non-blocking because a blocked write here, while the child waits for its output to be
    // read, would stop both.
    in_w = p[1];
    ::fcntl(in_w, F_SETFL, O_NONBLOCK);
  } else if ((child.in = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) {
    return fail_setup();
  }
  switch (options.out) {
    case Stdout::kCapture:
    case Stdout::kBrokenPipe:
      if (::pipe2(p, O_CLOEXEC) != 0) return fail_setup();
      child.out = p[1];
      out_r = p[0];
      if (options.out == Stdout::kBrokenPipe) CloseIf(out_r);
      break;
    case Stdout::kDevFull:
      if ((child.out = ::open("/dev/full", O_WRONLY | O_CLOEXEC)) < 0)
        return fail_setup();
      break;
    case Stdout::kFile:
      if ((child.out = ::open(options.stdout_file.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) < 0)
        return fail_setup();
      break;
    case Stdout::kClosed:
      break;
  }
  if (!options.close_stderr) {
    if (::pipe2(p, O_CLOEXEC) != 0) return fail_setup();
    child.err = p[1];
    err_r = p[0];
  }
  if (::pipe2(p, O_CLOEXEC) != 0) return fail_setup();
  child.status = p[1];
  int status_r = p[0];

  pid_t pid = ::fork();
  if (pid == 0) Child(binary, argv.data(), envp.data(), options, child);
  if (pid < 0) {
    CloseIf(status_r);
    return fail_setup();
  }
  // The parent's copies of the write ends must go, or the reads on these pipes would never reach
  // end of file.
  for (int* fd : {&child.in, &child.out, &child.err, &child.status})
    CloseIf(*fd);

  Exchange(pid, in_w, options.stdin_bytes.value_or(""), out_r, err_r, result);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  int exec_errno = 0;
  // A full int means that the child failed before or at exec; its exit code 127 is then not
  // reported.
  if (::read(status_r, &exec_errno, sizeof exec_errno) ==
      static_cast<ssize_t>(sizeof exec_errno)) {
    result.start_errno = exec_errno;
  } else if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.term_signal = WTERMSIG(status);
  }
  CloseIf(status_r);
  return result;
}

std::string Describe(const RunResult& result) {
  if (result.start_errno != 0)
    return std::string("not started: ") + std::strerror(result.start_errno);
  // Tested before the signal, because a child killed at the deadline also has a term_signal.
  if (result.timed_out) return "killed after hanging";
  if (result.term_signal != 0)
    return std::string("killed by signal ") + ::strsignal(result.term_signal);
  return "exit code " + std::to_string(result.exit_code) +
         (result.err.empty() ? "" : ", stderr: " + result.err);
}

}  // namespace qh::test
