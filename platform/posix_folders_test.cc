// The folder services on the real file system, links and all.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/posix_platform.h"

namespace qh {
namespace {

// Runs PosixPlatform's folder calls against real files in a scratch folder that is made anew for
// each fixture test and removed after it. A test builds its entries partly through the platform
// and partly with plain system calls and streams, makes the call it is about, then looks at the
// error code and at what is left on disk. Links get particular care: they must be reported,
// refused or removed themselves, while what they point to stays whole. The last test uses no
// scratch folder and checks instead that planned failures come back and are logged.
class PosixFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X in place, so the template has
    // to be a writable string, and it holds the real name afterwards.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qh_folders_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  // The call under test also does the cleaning up, so whatever a test leaves behind, links and
  // fifos included, must be removable by RemoveTree.
  void TearDown() override { EXPECT_EQ(os_.RemoveTree(root_.c_str()), 0); }

  std::string At(const std::string& name) const { return root_ + "/" + name; }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next call. The folder part of name must exist already.
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  // lstat does not follow a link at the end, so a dangling link counts as existing.
  bool Exists(const std::string& name) const {
    struct stat st;
    return ::lstat(At(name).c_str(), &st) == 0;
  }
  // Sorted because ListFolder promises no order.
  std::vector<std::string> Names(const std::string& name) {
    std::vector<std::string> names;
    EXPECT_EQ(os_.ListFolder(At(name).c_str(), &names), 0);
    std::sort(names.begin(), names.end());
    return names;
  }

  PosixPlatform os_;
  std::string root_;
};

TEST_F(PosixFolders, LookupTellsEachKindWithoutFollowingLinks) {
  Put("file", "x");
  ASSERT_EQ(os_.MakeFolder(At("folder").c_str()), 0);
  ASSERT_EQ(::symlink("folder", At("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    EntryKind kind;
  } cases[] = {{"file", EntryKind::kFile},     {"folder", EntryKind::kFolder},
               {"link", EntryKind::kLink},     {"fifo", EntryKind::kOther},
               {"missing", EntryKind::kNone}};
  for (const auto& c : cases) {
    // Starts as something other than kNone, so the missing name passes only if Lookup really
    // stores kNone.
    EntryKind kind = EntryKind::kOther;
    EXPECT_EQ(os_.Lookup(At(c.name).c_str(), &kind), 0) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
  EntryKind kind;
  // Only ENOENT becomes kNone with result 0; a path that runs through a regular file stays an
  // error.
  EXPECT_EQ(os_.Lookup(At("file/inside").c_str(), &kind), ENOTDIR);
  EXPECT_EQ(os_.MakeFolder(At("folder").c_str()), EEXIST);
}

TEST_F(PosixFolders, ListFolderGivesTheNamesAndRefusesALink) {
  ASSERT_EQ(os_.MakeFolder(At("d").c_str()), 0);
  Put("d/a", "1");
  Put("d/b", "2");
  ASSERT_EQ(os_.MakeFolder(At("d/c").c_str()), 0);
  EXPECT_EQ(Names("d"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(Names("d/c").empty());
  ASSERT_EQ(::symlink("d", At("to_d").c_str()), 0);
  std::vector<std::string> names;
  const int code = os_.ListFolder(At("to_d").c_str(), &names);
  // Which code a link gives when opened with both O_DIRECTORY and O_NOFOLLOW depends on the
  // system.
  EXPECT_TRUE(code == ENOTDIR || code == ELOOP) << code;
  EXPECT_EQ(os_.ListFolder(At("d/a").c_str(), &names), ENOTDIR);
  EXPECT_EQ(os_.ListFolder(At("none").c_str(), &names), ENOENT);
}

TEST_F(PosixFolders, CreateNewTakesNoNameThatIsTaken) {
  Put("target", "keep");
  ASSERT_EQ(::symlink("target", At("link").c_str()), 0);
  // Creating through this link would make the file nowhere, which the Exists check below would
  // catch.
  ASSERT_EQ(::symlink("nowhere", At("dangling").c_str()), 0);
  Handle h;
  EXPECT_EQ(os_.CreateNew(At("target").c_str(), &h), EEXIST);
  EXPECT_EQ(os_.CreateNew(At("link").c_str(), &h), EEXIST);
  EXPECT_EQ(os_.CreateNew(At("dangling").c_str(), &h), EEXIST);
  EXPECT_FALSE(Exists("nowhere"));
  ASSERT_EQ(os_.CreateNew(At("fresh").c_str(), &h), 0);
  size_t written = 0;
  EXPECT_EQ(os_.Write(h, "abc", 3, &written), 0);
  EXPECT_EQ(os_.Close(h), 0);
  std::ifstream in(At("fresh"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abc");
  std::ifstream kept(At("target"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

TEST_F(PosixFolders, RenameAndExchange) {
  ASSERT_EQ(os_.MakeFolder(At("a").c_str()), 0);
  // The marker files tell which folder stands under which name after the swap.
  Put("a/from_a", "");
  ASSERT_EQ(os_.MakeFolder(At("b").c_str()), 0);
  Put("b/from_b", "");
  const int code = os_.Exchange(At("a").c_str(), At("b").c_str());
  ASSERT_EQ(code, 0) << "no exchange of names on the file system of the tests";
  EXPECT_EQ(Names("a"), std::vector<std::string>{"from_b"});
  EXPECT_EQ(Names("b"), std::vector<std::string>{"from_a"});
  EXPECT_EQ(os_.Exchange(At("a").c_str(), At("missing").c_str()), ENOENT);
  EXPECT_EQ(os_.Rename(At("a").c_str(), At("c").c_str()), 0);
  EXPECT_FALSE(Exists("a"));
  EXPECT_EQ(Names("c"), std::vector<std::string>{"from_b"});
  // By now c holds from_b and b holds from_a; a rename may replace an empty folder only.
  EXPECT_EQ(os_.Rename(At("c").c_str(), At("b").c_str()), ENOTEMPTY);
}

TEST_F(PosixFolders, RemoveTreeRemovesLinksButNothingTheyPointTo) {
  ASSERT_EQ(os_.MakeFolder(At("outside").c_str()), 0);
  Put("outside/precious", "keep");
  ASSERT_EQ(os_.MakeFolder(At("tree").c_str()), 0);
  ASSERT_EQ(os_.MakeFolder(At("tree/sub").c_str()), 0);
  ASSERT_EQ(os_.MakeFolder(At("tree/sub/deeper").c_str()), 0);
  Put("tree/sub/deeper/file", "x");
  Put("tree/file", "y");
  ASSERT_EQ(::symlink("../outside", At("tree/folder_link").c_str()), 0);
  // A relative target is resolved from the folder holding the link, hence one more ".." here than
  // above. Both links must really reach outside, or its survival would prove nothing.
  ASSERT_EQ(::symlink("../../outside/precious", At("tree/sub/file_link").c_str()), 0);
  EXPECT_EQ(os_.RemoveTree(At("tree").c_str()), 0);
  EXPECT_FALSE(Exists("tree"));
  EXPECT_EQ(Names("outside"), std::vector<std::string>{"precious"});
  EXPECT_EQ(os_.RemoveTree(At("tree").c_str()), 0) << "nothing to remove";
  // A link named as the tree is removed itself.
  ASSERT_EQ(::symlink("outside", At("link_tree").c_str()), 0);
  // lstat reports a link, not a folder, so RemoveTree unlinks the name and never opens what it
  // points to.
  EXPECT_EQ(os_.RemoveTree(At("link_tree").c_str()), 0);
  EXPECT_FALSE(Exists("link_tree"));
  EXPECT_EQ(Names("outside"), std::vector<std::string>{"precious"});
}

// A folder of many entries is emptied by several threads: every file,
// folder and link among them goes, wherever it falls, and nothing a link
// points to.
TEST_F(PosixFolders, RemoveTreeEmptiesALargeFolder) {
  ASSERT_EQ(os_.MakeFolder(At("outside").c_str()), 0);
  Put("outside/precious", "keep");
  ASSERT_EQ(os_.MakeFolder(At("site").c_str()), 0);
  // 1100 names divided by 256 per thread give 4 parts, the most allowed, of 275 names each.
  for (int i = 0; i < 1100; ++i) {
    const std::string name = "site/" + std::to_string(i);
    // Multiples of 97, from 0 to 1067, make 12 folders; the multiples of 89 from 89 to 1068 make
    // 12 links; the other 1076 names are files.
    if (i % 97 == 0) {
      ASSERT_EQ(os_.MakeFolder(At(name).c_str()), 0);
      // With a page inside, the folder cannot go by a plain rmdir: it has to be emptied first.
      Put(name + "/page", "z");
    } else if (i % 89 == 0) {
      ASSERT_EQ(::symlink("../outside", At(name).c_str()), 0);
    } else {
      Put(name, "page " + std::to_string(i));
    }
  }
  EXPECT_EQ(os_.RemoveTree(At("site").c_str()), 0);
  EXPECT_FALSE(Exists("site"));
  EXPECT_EQ(Names("outside"), std::vector<std::string>{"precious"});
}

TEST(FaultFolders, EachServiceCanBeFailedAndIsLogged) {
  PosixPlatform real;
  FaultPlatform os(real);
  os.AddFault({FakeOp::kMakeFolder, 1, false, ENOSPC, -1, "x"});
  os.AddFault({FakeOp::kRename, 1, false, EXDEV, -1, "x"});
  os.AddFault({FakeOp::kExchange, 1, false, EINVAL, -1, "x"});
  os.AddFault({FakeOp::kRemoveTree, 1, false, EACCES, -1, "x"});
  os.AddFault({FakeOp::kListFolder, 1, false, EIO, -1, "x"});
  os.AddFault({FakeOp::kLookup, 1, false, EIO, -1, "x"});
  os.AddFault({FakeOp::kCreate, 1, false, EMFILE, -1, "x"});
  std::vector<std::string> names;
  EntryKind kind;
  Handle h;
  EXPECT_EQ(os.MakeFolder("x"), ENOSPC);
  EXPECT_EQ(os.Rename("x", "y"), EXDEV);
  EXPECT_EQ(os.Exchange("x", "y"), EINVAL);
  EXPECT_EQ(os.RemoveTree("x"), EACCES);
  EXPECT_EQ(os.ListFolder("x", &names), EIO);
  EXPECT_EQ(os.Lookup("x", &kind), EIO);
  // CreateNew is failed through kCreate; in the log the word new marks it.
  EXPECT_EQ(os.CreateNew("x", &h), EMFILE);
  EXPECT_EQ(os.log(), (std::vector<std::string>{"mkdir x", "rename x y", "exchange x y",
                                                "remove-tree x", "list x", "lookup x",
                                                "create x new"}));
  MemoryPlatform memory;
  EXPECT_EQ(memory.MakeFolder("x"), ENOSYS) << "the in-memory double has no folders";
}

}  // namespace
}  // namespace qh
