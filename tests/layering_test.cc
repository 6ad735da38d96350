// The layering of the code, held by a test: a product file includes
// headers of its own folder and of the folders beneath it only, and
// "qhelp/..." names the installed API of the reading library alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qh {
namespace {

namespace fs = std::filesystem;

// Each folder of product code with its layer, bottom to top. Folders of
// one layer know nothing of each other.
const std::map<std::string, int>& Layers() {
  static const std::map<std::string, int> layers = {
      {"support", 0},  {"platform", 1},   {"bufio", 2},   {"shared", 3},
      {"compiler", 4}, {"decompiler", 4}, {"reading", 5}, {"editing", 6},
      {"browser", 6},  {"exporter", 6},   {"cli", 7},
  };
  return layers;
}

const fs::path kSource = QH_SOURCE_DIR;

bool IsProductFile(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string ext = path.extension().string();
  if (ext != ".cc" && ext != ".h") return false;
  return name.find("_test.") == std::string::npos;
}

bool IsApiHeader(const std::string& include) {
  return fs::is_regular_file(kSource / "reading" / "include" / include);
}

// What is wrong with one include of a file in folder, or "".
std::string Problem(const std::string& folder, const std::string& include) {
  const size_t slash = include.find('/');
  if (slash == std::string::npos) return "names no folder";
  const std::string top = include.substr(0, slash);
  if (top == "qhelp") {
    if (!IsApiHeader(include)) return "is no header of the installed API";
    return Problem(folder, "reading/" + include);
  }
  const auto& layers = Layers();
  const auto it = layers.find(top);
  if (it == layers.end()) return "is a header of " + top + "/, which product code may not use";
  if (top == folder) return "";
  if (it->second >= layers.at(folder)) return "is a header of " + top + "/, not beneath " + folder;
  return "";
}

std::vector<std::string> ProblemsOf(const std::string& folder, const fs::path& file) {
  std::vector<std::string> problems;
  std::ifstream in(file);
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    const std::string why = Problem(folder, m[1]);
    if (!why.empty())
      problems.push_back(fs::relative(file, kSource).string() + ":" + std::to_string(number) +
                         ": " + m[1].str() + " " + why);
  }
  return problems;
}

TEST(Layering, ProductFilesIncludeOnlyTheLayersBeneath) {
  std::vector<std::string> problems;
  size_t files = 0;
  for (const auto& [folder, layer] : Layers()) {
    ASSERT_TRUE(fs::is_directory(kSource / folder)) << folder;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      if (!entry.is_regular_file() || !IsProductFile(entry.path())) continue;
      ++files;
      for (std::string& p : ProblemsOf(folder, entry.path())) problems.push_back(std::move(p));
    }
  }
  EXPECT_GT(files, 100u);
  std::ostringstream all;
  for (const std::string& p : problems) all << p << "\n";
  EXPECT_TRUE(problems.empty()) << all.str();
}

// The rule itself, on includes that break it.
TEST(Layering, TheRuleRefusesWhatRunsBackUp) {
  EXPECT_EQ(Problem("reading", "reading/help_file_impl.h"), "");
  EXPECT_EQ(Problem("browser", "qhelp/help_file.h"), "");
  EXPECT_EQ(Problem("cli", "editing/utf8_source.h"), "");
  EXPECT_NE(Problem("platform", "compiler/source_lines.h"), "");
  EXPECT_NE(Problem("editing", "cli/command_args.h"), "");
  EXPECT_NE(Problem("exporter", "browser/cell_grid.h"), "");
  EXPECT_NE(Problem("compiler", "decompiler/line_unpacker.h"), "");
  EXPECT_NE(Problem("cli", "qhelp/qhelp_driver.h"), "");
  EXPECT_NE(Problem("shared", "qhelp/display.h"), "");
  EXPECT_NE(Problem("reading", "tests/compiled_help.h"), "");
}

}  // namespace
}  // namespace qh
