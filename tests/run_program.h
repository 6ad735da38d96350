// Runs one of the real program binaries as a child process, the way a user's
// shell would: with a chosen working directory, standard input, output and
// error (captured, closed, /dev/full, a pipe nobody reads), signal
// dispositions and limits, and no other descriptor open.
#ifndef QH_TESTS_RUN_PROGRAM_H_
#define QH_TESTS_RUN_PROGRAM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qh::test {

// What the child's descriptor 1 is.
enum class Stdout {
  kCapture,     // a pipe; every byte comes back in RunResult::out
  kDevFull,     // /dev/full: every write fails with ENOSPC
  kClosed,      // closed, as with ">&-"
  kBrokenPipe,  // a pipe whose read end is closed before the program starts
  kFile,        // the file RunOptions::stdout_file, created or emptied, as "> FILE"
};

struct RunOptions {
  std::string cwd = ".";  // working directory of the child
  Stdout out = Stdout::kCapture;
  std::string stdout_file;  // for Stdout::kFile
  // Bytes fed to standard input through a pipe; otherwise /dev/null.
  std::optional<std::string> stdin_bytes;
  // A descriptor of this process (a file, a FIFO, a socket) that the child
  // gets as its standard input instead; it stays open here.
  int stdin_fd = -1;
  bool close_stdin = false;   // as with "<&-"
  bool close_stderr = false;  // as with "2>&-"; otherwise captured in err
  // SIGPIPE ignored in the child, as a parent shell may hand it on;
  // otherwise its default (the program has to ignore it itself).
  bool sigpipe_ignored = false;
  // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored, so that writes past the
  // limit come back short or fail with EFBIG instead of killing the child.
  std::optional<uint64_t> file_size_limit;
  // When the tests run as root: run the child as the user "nobody", so that
  // file permissions hold for it.
  bool unprivileged = false;
  // "NAME=value" entries set in the child's environment, over those it
  // inherits.
  std::vector<std::string> env;
};

struct RunResult {
  int exit_code = -1;   // the child's exit code; -1 if it did not exit
  int term_signal = 0;  // the signal that ended it, 0 if it exited
  int start_errno = 0;  // why the child could not be started, 0 if it was
  bool timed_out = false;  // still running after 30 seconds, and killed
  std::string out;      // the exact bytes it wrote to standard output
  std::string err;      // the exact bytes it wrote to standard error
};

// Runs binary with args (not counting the program's name) and waits for it
// (30 seconds at most: a child still running then is killed).
RunResult RunProgram(const std::string& binary,
                     const std::vector<std::string>& args,
                     const RunOptions& options = {});

// A one-line description of how the child ended, for failure messages.
std::string Describe(const RunResult& result);

}  // namespace qh::test

#endif  // QH_TESTS_RUN_PROGRAM_H_
