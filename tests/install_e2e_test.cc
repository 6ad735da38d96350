// The installed reading library as an application meets it: the build
// installed under a fresh prefix, and the program of examples/ built
// against it with CMake's find_package and with pkg-config, then run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e_support.h"

namespace qh::test {
namespace {

// The prefix is a folder of the test's directory, the example's work the
// directory itself.
class InstalledLibrary : public E2eTest {
 protected:
  void SetUp() override {
    prefix_ = Path("prefix");
    const RunResult install = Run(QH_CMAKE, {"--install", QH_BUILD_DIR, "--prefix", prefix_});
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    Put("tools.txt", ReadFile(kExamplesDir + "/tools.txt").value_or(""));
    ASSERT_EQ(Run(prefix_ + "/bin/qbuild", {"tools.txt"}).exit_code, 0);
  }

  // Runs the example built at program as a user would, and holds it to
  // what the installed qhelp shows.
  void ExpectItShowsWhatQhelpShows(const std::string& program) {
    const RunResult shown = Run(program, {"tools.HLX", "QBUILD"});
    const RunResult qhelp = Run(prefix_ + "/bin/qhelp", {"show", "--no-pager", "tools.HLX", "qbuild"});
    EXPECT_EQ(shown.exit_code, 0) << Describe(shown) << shown.err;
    EXPECT_EQ(qhelp.exit_code, 0);
    EXPECT_EQ(shown.out, qhelp.out);
    EXPECT_GT(shown.out.size(), 500u);
    // A topic that names no chapter is searched for (the regular
    // expression library linked in).
    const RunResult searched = Run(program, {"tools.HLX", "nibble"});
    EXPECT_EQ(searched.exit_code, 1);
    EXPECT_EQ(searched.out, "no chapter \"nibble\"; it is mentioned in:\n  Format\n");
  }

  std::string prefix_;
};

TEST_F(InstalledLibrary, ExampleBuiltWithFindPackage) {
  const std::string build = Path("build");
  const RunResult configure = Run(
      QH_CMAKE, {"-S", kExamplesDir, "-B", build, "-DCMAKE_PREFIX_PATH=" + prefix_,
                 "-DCMAKE_CXX_COMPILER=" QH_CXX, "-DCMAKE_EXE_LINKER_FLAGS=" QH_LINK_FLAGS});
  ASSERT_EQ(configure.exit_code, 0) << configure.out << configure.err;
  const RunResult built = Run(QH_CMAKE, {"--build", build});
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  ExpectItShowsWhatQhelpShows(build + "/help_lookup");
}

TEST_F(InstalledLibrary, ExampleBuiltWithPkgConfig) {
  const std::string flags_command = "PKG_CONFIG_PATH='" + prefix_ +
                                    "/" QH_LIBDIR "/pkgconfig' pkg-config --cflags --libs qhelp";
  const RunResult flags = Run("/bin/sh", {"-c", flags_command});
  ASSERT_EQ(flags.exit_code, 0) << flags.err;
  const std::string program = Path("help_lookup_pc");
  const std::string compile = "'" QH_CXX "' -std=c++20 -o '" + program + "' '" + kExamplesDir +
                              "/help_lookup.cc' " QH_LINK_FLAGS " " + flags.out;
  const RunResult built = Run("/bin/sh", {"-c", compile});
  ASSERT_EQ(built.exit_code, 0) << compile << "\n" << built.err;
  ExpectItShowsWhatQhelpShows(program);
}

// Each installed header compiles on its own, with what it includes
// installed beside it.
TEST_F(InstalledLibrary, EveryHeaderCompilesOnItsOwn) {
  const RunResult headers =
      Run("/bin/sh", {"-c", "cd '" + prefix_ + "/include/qhelp' && find . -name '*.h' | sort"});
  ASSERT_EQ(headers.exit_code, 0) << headers.err;
  int seen = 0;
  for (size_t at = 0, end; (end = headers.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string header = "qhelp/" + headers.out.substr(at + 2, end - at - 2);
    Put("one.cc", "#include \"" + header + "\"\n");
    const std::string compile = "'" QH_CXX "' -std=c++20 -fsyntax-only -I'" + prefix_ +
                                "/include' -I'" + prefix_ + "/include/qhelp' '" + Path("one.cc") + "'";
    const RunResult built = Run("/bin/sh", {"-c", compile});
    EXPECT_EQ(built.exit_code, 0) << header << "\n" << built.err;
    ++seen;
  }
  EXPECT_GE(seen, 10);
}

// The shell completions lie where each shell looks under a prefix (zsh's
// own site-functions for a prefix other than Debian's /usr).
TEST_F(InstalledLibrary, InstallsTheShellCompletions) {
  const std::pair<const char*, const char*> files[] = {
      {"share/bash-completion/completions/qhelp", "qhelp.bash"},
      {"share/zsh/site-functions/_qhelp", "_qhelp"},
      {"share/fish/vendor_completions.d/qhelp.fish", "qhelp.fish"},
  };
  for (const auto& [installed, source] : files) {
    const std::optional<std::string> bytes = ReadFile(prefix_ + "/" + installed);
    ASSERT_TRUE(bytes.has_value()) << installed;
    EXPECT_EQ(bytes, ReadFile(kExamplesDir + "/../completions/" + source)) << installed;
  }
}

}  // namespace
}  // namespace qh::test
