/*
 * Runs a program to its end with its output sent to files in a temporary directory, then reads
 * them back and removes the directory. As files need no reader, the parent can simply wait. The
 * remaining functions are the directory and file helpers this relies on.
 */
#include "viewer/run_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qh {

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, const std::string& stdout_path) {
  ProcessResult result;
  const std::string capture = MakeTempDir();
  const std::string out_name = capture + "/out", err_name = capture + "/err";
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    int in = open("/dev/null", O_RDONLY);
    // A given stdout_path is opened without O_CREAT, so it must already exist, and result.out then
    // stays empty.
    int out = stdout_path.empty() ? open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                  : open(stdout_path.c_str(), O_WRONLY);
    int err = open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The files are opened before chdir, so a relative stdout_path counts from the caller's
    // directory, but a relative program path counts from dir.
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  // A child ended by a signal leaves code at its initial value, while a failed setup or exec gives
  // 127.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result.code = WEXITSTATUS(status);
  result.out = ReadFile(out_name);
  result.err = ReadFile(err_name);
  RemoveTree(capture);
  return result;
}

std::string MakeTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qhelp-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

void RemoveTree(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace qh
