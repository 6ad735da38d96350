// The installed reading library as an application meets it: the build
// installed under a fresh prefix, and the program of examples/ built
// against it with CMake's find_package and with pkg-config, then run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_process.h"
#include "tests/run_program.h"

namespace qh {
namespace {

using test::RunOptions;
using test::RunProgram;
using test::RunResult;

class InstalledLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = MakeTempDir();
    work_ = MakeTempDir();
    ASSERT_FALSE(prefix_.empty() || work_.empty());
    const RunResult install =
        RunProgram(QH_CMAKE, {"--install", QH_BUILD_DIR, "--prefix", prefix_});
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    WriteFile(work_ + "/tools.txt", ReadFile(QH_EXAMPLES_DIR "/tools.txt"));
    RunOptions in_work;
    in_work.cwd = work_;
    ASSERT_EQ(RunProgram(prefix_ + "/bin/qbuild", {"tools.txt"}, in_work).exit_code, 0);
  }
  void TearDown() override {
    RemoveTree(prefix_);
    RemoveTree(work_);
  }

  // Runs the example built at program as a user would, and holds it to
  // what the installed qhelp shows.
  void ExpectItShowsWhatQhelpShows(const std::string& program) {
    RunOptions in_work;
    in_work.cwd = work_;
    const RunResult shown = RunProgram(program, {"tools.HLX", "QBUILD"}, in_work);
    const RunResult qhelp =
        RunProgram(prefix_ + "/bin/qhelp", {"show", "--no-pager", "tools.HLX", "qbuild"}, in_work);
    EXPECT_EQ(shown.exit_code, 0) << test::Describe(shown) << shown.err;
    EXPECT_EQ(qhelp.exit_code, 0);
    EXPECT_EQ(shown.out, qhelp.out);
    EXPECT_GT(shown.out.size(), 500u);
    // A topic that names no chapter is searched for (the regular
    // expression library linked in).
    const RunResult searched = RunProgram(program, {"tools.HLX", "nibble"}, in_work);
    EXPECT_EQ(searched.exit_code, 1);
    EXPECT_EQ(searched.out, "no chapter \"nibble\"; it is mentioned in:\n  Format\n");
  }

  std::string prefix_, work_;
};

TEST_F(InstalledLibrary, ExampleBuiltWithFindPackage) {
  const std::string build = work_ + "/build";
  const RunResult configure = RunProgram(
      QH_CMAKE, {"-S", QH_EXAMPLES_DIR, "-B", build, "-DCMAKE_PREFIX_PATH=" + prefix_,
                 "-DCMAKE_CXX_COMPILER=" QH_CXX, "-DCMAKE_EXE_LINKER_FLAGS=" QH_LINK_FLAGS});
  ASSERT_EQ(configure.exit_code, 0) << configure.out << configure.err;
  const RunResult built = RunProgram(QH_CMAKE, {"--build", build});
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  ExpectItShowsWhatQhelpShows(build + "/help_lookup");
}

TEST_F(InstalledLibrary, ExampleBuiltWithPkgConfig) {
  const std::string flags_command = "PKG_CONFIG_PATH='" + prefix_ +
                                    "/" QH_LIBDIR "/pkgconfig' pkg-config --cflags --libs qhelp";
  const RunResult flags = RunProgram("/bin/sh", {"-c", flags_command});
  ASSERT_EQ(flags.exit_code, 0) << flags.err;
  const std::string program = work_ + "/help_lookup_pc";
  const std::string compile = "'" QH_CXX "' -std=c++20 -o '" + program + "' '" QH_EXAMPLES_DIR
                              "/help_lookup.cc' " QH_LINK_FLAGS " " + flags.out;
  const RunResult built = RunProgram("/bin/sh", {"-c", compile});
  ASSERT_EQ(built.exit_code, 0) << compile << "\n" << built.err;
  ExpectItShowsWhatQhelpShows(program);
}

}  // namespace
}  // namespace qh
