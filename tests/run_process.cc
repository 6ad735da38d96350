/*
 * Narrows RunProgram to an exit code and two output strings, and adds helpers for temporary
 * directories and whole files.
 */
#include "tests/run_process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/run_program.h"

namespace qh {

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, bool stdout_full) {
  test::RunOptions options;
  options.cwd = dir;
  options.out = stdout_full ? test::Stdout::kDevFull : test::Stdout::kCapture;
  const test::RunResult run = test::RunProgram(program, args, options);
  // A child that was killed or never started shows only as -1 here; the signal and errno are not
  // passed on.
  return {run.exit_code, run.out, run.err};
}

std::string MakeTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qhelp-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

void RemoveTree(const std::string& dir) {
  std::error_code ignored;
  // The error_code overload reports failure without throwing.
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
