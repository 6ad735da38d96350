// bench_time RUNS STDOUT -- COMMAND...: runs COMMAND RUNS times, its
// standard output going to the file STDOUT, and prints three numbers: the
// median wall time in seconds, the largest peak resident set in KiB and the
// median processor time (user and system) in seconds.
// A failing run ends it with exit code 1.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: bench_time RUNS STDOUT -- COMMAND...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* out = argv[2];
  std::vector<double> seconds, cpu;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
      int fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0 || ::dup2(fd, 1) < 0) _exit(127);
      ::close(fd);
      ::execvp(argv[4], argv + 4);
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) < 0) return 1;
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "bench_time: %s failed\n", argv[4]);
      return 1;
    }
    seconds.push_back(std::chrono::duration<double>(end - start).count());
    auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    cpu.push_back(secs(usage.ru_utime) + secs(usage.ru_stime));
    peak = std::max(peak, usage.ru_maxrss);
  }
  std::sort(seconds.begin(), seconds.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("%.6f %ld %.6f\n", seconds[seconds.size() / 2], peak, cpu[cpu.size() / 2]);
  return 0;
}
