/*
 * Makes temporary folders and turns a tree of files into a map of strings, so that two Snapshot
 * results taken around a run can be handed to Differences. The caller removes the folder.
 */
#include "tests/file_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace qh::test {

namespace fs = std::filesystem;

fs::path MakeTempFolder(const std::string& tag) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + tag + "_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp " << pattern;
    return {};
  }
  return pattern;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::map<std::string, std::string> Snapshot(const fs::path& root, bool with_modes) {
  std::map<std::string, std::string> tree;
  // symlink_status looks at root itself without following a link; a missing root gives an empty
  // map.
  if (!fs::exists(fs::symlink_status(root))) return tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().lexically_relative(root).string();
    std::string& entry = tree[name];
    // Links are tested first because is_directory follows them and would report a link to a folder
    // as a folder.
    if (it->is_symlink())
      entry = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      entry = "<folder>";
    else
      entry = ReadBytes(it->path());
    struct stat st;
    if (with_modes && ::lstat(it->path().c_str(), &st) == 0) {
      char mode[16];
      std::snprintf(mode, sizeof mode, " mode %04o", static_cast<unsigned>(st.st_mode & 07777));
      entry += mode;
    }
  }
  return tree;
}

std::string Differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
  std::string names;
  // The first loop finds changed and removed names, the second only added ones, so no name comes
  // twice. Each is followed by a blank.
  for (const auto& [name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) names += name + " ";
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) names += name + " ";
  return names;
}

}  // namespace qh::test
