// What the in-process tests of qhelp on the real file system share: the
// real platform with its console kept in memory, a fresh folder per test,
// and snapshots of a tree of files, to tell exactly what a run changed.
#ifndef QH_TESTS_FILE_TREE_H_
#define QH_TESTS_FILE_TREE_H_

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/posix_platform.h"

namespace qh::test {

// The real platform with its console kept in memory.
class CapturingPlatform : public PosixPlatform {
 public:
  void ConsoleWrite(std::string_view bytes) override { console.append(bytes); }
  void ConsoleFlush() override {}
  std::string console;
};

// A fresh folder under $TMPDIR (or /tmp); "" after a test failure.
std::filesystem::path MakeTempFolder(const std::string& tag);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// Everything under root, links not followed: path -> bytes, "<folder>" or
// "-> target", each with " mode NNNN" when with_modes is set.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root,
                                            bool with_modes = false);

// The names whose entries differ between two snapshots ("" when none).
std::string Differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b);

}  // namespace qh::test

#endif  // QH_TESTS_FILE_TREE_H_
