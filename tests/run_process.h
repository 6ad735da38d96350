// Test support: runs a real program and captures what it gives.
#ifndef QH_TESTS_RUN_PROCESS_H_
#define QH_TESTS_RUN_PROCESS_H_

#include <string>
#include <vector>

namespace qh {

struct ProcessResult {
  int code = -1;  // the exit code; -1 when it did not exit normally
  std::string out, err;
};

// Runs program with args in directory dir, standard input from /dev/null.
// Standard output is captured, or goes to /dev/full when stdout_full is set.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir = ".", bool stdout_full = false);

// A fresh empty directory under $TMPDIR (or /tmp).
std::string MakeTempDir();
void RemoveTree(const std::string& dir);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace qh

#endif  // QH_TESTS_RUN_PROCESS_H_
