// qhelp html in-process on the real file system, through the fault double:
// what it writes, what it refuses, and that no failure at any call changes
// the output folder or leaves anything beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cli/qhelp_driver.h"
#include "compiler/qbuild_driver.h"
#include "platform/fake_platform.h"
#include "platform/forwarding_platform.h"
#include "platform/posix_platform.h"
#include "tests/file_tree.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

using test::CapturingPlatform;
using test::Differences;
using test::Snapshot;

std::string Read(const fs::path& path) { return test::ReadBytes(path); }
void Write(const fs::path& path, const std::string& bytes) { test::WriteBytes(path, bytes); }

// One run's result: the exit code, the console of the platform the command worked through, and the
// console of the separate platform for messages.
struct Outcome {
  int code;
  std::string out, err;
};

// Each test gets a temporary root of its own, in which out/ holds just help.HLX. dir_ names the
// site to write, out/site, which SetUp does not make.
class HtmlCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempFolder("qh_html");
    ASSERT_FALSE(root_.empty());
    Write(root_ / "help.txt", ReadSample());
    CapturingPlatform os;
    ASSERT_EQ(RunQbuild({(root_ / "help.txt").string()}, os), 0);
    fs::create_directory(root_ / "out");
    help_ = (root_ / "out" / "help.HLX").string();
    // qbuild leaves help.HLX beside its source, so it is moved into out/; that way Beside() sees
    // neither the source nor what a test puts next to out/.
    fs::rename(root_ / "help.HLX", help_);
    fs::remove(root_ / "help.txt");
    dir_ = (root_ / "out" / "site").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::string ReadSample() { return Read(fs::path(QH_SOURCE_DIR) / "examples/tools.txt"); }

  // Options are added after "-o DIR". With faults given, the command runs on the caller's
  // platform, so out is filled only when faults is null. Messages have a platform of their own,
  // which no injected fault reaches.
  Outcome Html(std::vector<std::string> options, FaultPlatform* faults = nullptr) {
    std::vector<std::string> args = {"html", help_, "-o", dir_};
    args.insert(args.end(), options.begin(), options.end());
    CapturingPlatform real, errors;
    FaultPlatform none(real);
    FaultPlatform& os = faults ? *faults : none;
    const int code = RunQhelp(args, os, errors);
    return {code, real.console, errors.console};
  }

  // The folder that holds DIR: DIR and the help file, nothing else.
  std::map<std::string, std::string> Beside() { return Snapshot(root_ / "out"); }

  // An old site with a file, a sub-folder and links out of it.
  void OldSite() {
    // The links lead to precious, outside out/, so a removal that followed them would show there.
    // Called again, it finds precious already made, which create_directory accepts, but DIR must
    // have been removed first, since making a link that exists throws.
    fs::create_directories(fs::path(dir_) / "sub");
    Write(fs::path(dir_) / "old.html", "old");
    Write(fs::path(dir_) / "sub" / "deep.txt", "deep");
    fs::create_directory(root_ / "precious");
    Write(root_ / "precious" / "keep", "keep");
    fs::create_directory_symlink(root_ / "precious", fs::path(dir_) / "link_out");
    fs::create_symlink(root_ / "precious" / "keep", fs::path(dir_) / "sub" / "file_link");
  }

  fs::path root_;
  std::string help_, dir_;
};

// In the order of a map's keys, digits before letters, so that it compares directly with
// Names(Snapshot(dir_)).
const std::vector<std::string> kPages = {"1.html", "2.html", "3.html", "4.html", "5.html",
                                         "index.html"};

std::vector<std::string> Names(const std::map<std::string, std::string>& tree) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : tree) names.push_back(name);
  return names;
}

TEST_F(HtmlCommandTest, WritesTheSiteAndNothingElse) {
  const Outcome run = Html({});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, dir_ + ": 6 pages (start at " + dir_ + "/index.html)\n");
  EXPECT_EQ(Names(Snapshot(dir_)), kPages);
  // 1 + 1 + 6 = 8 names. A working folder left beside the site would raise the count, even under a
  // name the test does not know.
  EXPECT_EQ(Names(Beside()).size(), 1 + 1 + kPages.size()) << "help.HLX, site, its pages";
  EXPECT_NE(Read(fs::path(dir_) / "2.html")
                .find("<h1><span class=\"number\">2</span> qbuild Compiling a help source</h1>"),
            std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the folder must have mode 0777 & ~022 = 0755.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask) << "a folder as mkdir makes it";
  // The other forms.
  EXPECT_EQ(Html({"--force", "--single"}).code, 0);
  // The whole folder is replaced, not written over: 1.html to 5.html of the run before are gone.
  EXPECT_EQ(Names(Snapshot(dir_)), std::vector<std::string>{"index.html"});
  EXPECT_EQ(Html({"--force", "--markdown"}).code, 0);
  EXPECT_EQ(Names(Snapshot(dir_)),
            (std::vector<std::string>{"1.md", "2.md", "3.md", "4.md", "5.md", "index.md"}));
}

// -o - puts the single page on standard output, as build, text and source
// take -o -; without --single it is refused, and no folder "-" is made.
TEST_F(HtmlCommandTest, TheSinglePageGoesToStandardOutput) {
  for (const bool markdown : {false, true}) {
    std::vector<std::string> form = {"--force", "--single"};
    if (markdown) form.push_back("--markdown");
    ASSERT_EQ(Html(form).code, 0);
    // The page written into a folder is the expected text; the same form sent to "-" must match it
    // byte for byte.
    const std::string page = Read(fs::path(dir_) / (markdown ? "index.md" : "index.html"));
    std::vector<std::string> args = {"html", help_, "-o", "-", "--single"};
    if (markdown) args.push_back("--markdown");
    CapturingPlatform os, errors;
    EXPECT_EQ(RunQhelp(args, os, errors), 0) << errors.console;
    EXPECT_EQ(os.console, page) << markdown;
    EXPECT_EQ(errors.console, "");
  }
  // Three spellings of the same output name. Neither --markdown nor --force makes up for the
  // lacking --single.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"html", help_, "-o", "-"},
        {"html", help_, "-o-", "--markdown"}, {"html", help_, "--output=-", "--force"}}) {
    CapturingPlatform os, errors;
    EXPECT_EQ(RunQhelp(args, os, errors), 2) << args[2];
    EXPECT_EQ(os.console, "");
    // rfind with position 0 can match at the start alone, so a result of 0 means "begins with";
    // the rest of the usage text is left open.
    EXPECT_EQ(errors.console.rfind("qhelp: html: -o - writes one page to standard output: give "
                                   "--single\nUsage: qhelp html ", 0), 0u) << errors.console;
  }
  // symlink_status does not follow links, so even a dangling link named "-" would count as made.
  EXPECT_FALSE(fs::exists(fs::symlink_status("-")));
}

TEST_F(HtmlCommandTest, AnEmptyFolderIsFilledAndAFullOneRefused) {
  fs::create_directory(dir_);
  EXPECT_EQ(Html({}).code, 0);
  EXPECT_EQ(Names(Snapshot(dir_)), kPages);
  // Taken once the first run has filled the folder: the second run must leave those six pages, the
  // "6 entries" of its message, untouched.
  const auto before = Beside();
  const Outcome refused = Html({});
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.err, "qhelp: " + dir_ +
                             ": the folder is not empty (6 entries); --force replaces all it holds\n");
  EXPECT_EQ(Differences(Beside(), before), "");
}

TEST_F(HtmlCommandTest, ForceReplacesTheOldSiteWithoutFollowingItsLinks) {
  OldSite();
  const auto precious = Snapshot(root_ / "precious");
  // Without --force the old site is refused, so the run that follows still finds it whole.
  EXPECT_EQ(Html({}).code, 2);
  const Outcome run = Html({"--force"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Names(Snapshot(dir_)), kPages);
  // Had the removal gone through link_out or file_link, precious/keep would be missing here.
  EXPECT_EQ(Snapshot(root_ / "precious"), precious);
  // Eight names again: the old site is not left under another name either.
  EXPECT_EQ(Names(Beside()).size(), 1 + 1 + kPages.size());
}

TEST_F(HtmlCommandTest, RefusesWhatIsNoFolderOfItsOwn) {
  fs::create_directory(root_ / "elsewhere");
  // make puts the obstacle at the name DIR; message is what must follow that name in the error.
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string message;
  } cases[] = {
      {"a link to a folder",
       [&](const std::string& d) { fs::create_directory_symlink(root_ / "elsewhere", d); },
       ": is a symbolic link, which is not followed; name the folder itself"},
      {"a dangling link", [&](const std::string& d) { fs::create_symlink(root_ / "nowhere", d); },
       ": is a symbolic link, which is not followed; name the folder itself"},
      {"a file", [&](const std::string& d) { Write(d, "x"); }, ": exists and is not a folder"},
  };
  for (const auto& c : cases) {
    // remove takes away a link itself and not its target, and does nothing in the first round,
    // when DIR does not exist yet.
    fs::remove(dir_);
    c.make(dir_);
    const auto before = Beside();
    // Neither option lifts the refusal, and both runs must leave the obstacle in place, since it
    // is made just once a case.
    for (const char* force : {"--force", "--single"}) {
      const Outcome run = Html({force});
      EXPECT_EQ(run.code, 2) << c.what;
      EXPECT_EQ(run.err, "qhelp: " + dir_ + c.message + "\n") << c.what;
      EXPECT_EQ(Differences(Beside(), before), "") << c.what;
    }
  }
  // Nothing was written through the links: the folder one pointed to is still empty, and the
  // missing target of the other was not created.
  EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
  // Names that end in "." or "..", or are the root, give the folder no name of its own. They are
  // refused even with --force, which might otherwise replace the working folder or its parent.
  for (const std::string d : {".", "..", "/", "out/.", "out/.."}) {
    dir_ = d;
    const Outcome run = Html({"--force"});
    EXPECT_EQ(run.code, 2) << d;
    EXPECT_NE(run.err.find("name the folder to write by its own name"), std::string::npos) << d;
  }
}

TEST_F(HtmlCommandTest, UsageAndFileErrorsWriteNothing) {
  const auto before = Beside();
  // err_start is compared with the beginning of the messages only, as usage text may follow it.
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err_start;
  } cases[] = {
      {{"html", help_}, 2, "qhelp: html: -o DIR names no folder\n"},
      {{"html", help_, "-o"}, 2, "qhelp: html: option '-o' needs a value\n"},
      {{"html", help_, "-o", ""}, 2, "qhelp: html: -o DIR names no folder\n"},
      {{"html", "-o", dir_}, 2, "qhelp: html: expected FILE.HLX -o DIR [--force] [--single] [--markdown]\n"},
      {{"html", help_, help_, "-o", dir_}, 2,
       "qhelp: html: expected FILE.HLX -o DIR [--force] [--single] [--markdown], got more\n"},
      {{"html", help_, "-o", dir_, "--frob"}, 2, "qhelp: html: unknown option '--frob'\n"},
      {{"html", help_ + ".none", "-o", dir_}, 2,
       "qhelp: " + help_ + ".none: cannot open: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    CapturingPlatform os, errors;
    EXPECT_EQ(RunQhelp(c.args, os, errors), c.code) << c.args.size();
    EXPECT_EQ(errors.console.substr(0, c.err_start.size()), c.err_start);
    EXPECT_EQ(Differences(Beside(), before), "");
  }
  // Four bytes that open and read well but are no help file: exit 1, where the name that cannot be
  // opened above gives 2.
  Write(root_ / "short.HLX", "tiny");
  help_ = (root_ / "short.HLX").string();
  const Outcome run = Html({});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("not a compiled help file"), std::string::npos) << run.err;
  EXPECT_EQ(Differences(Beside(), before), "");
  CapturingPlatform os, errors;
  EXPECT_EQ(RunQhelp({"html", "--help"}, os, errors), 0);
  // Help that was asked for goes to standard output with exit 0, not among the messages.
  EXPECT_EQ(os.console.rfind("Usage: qhelp html FILE.HLX -o DIR [--force] [--single] [--markdown]\n", 0),
            0u);
}

TEST_F(HtmlCommandTest, ADamagedFileIsPublishedWithItsDamageMarked) {
  std::string bytes = Read(help_);
  bytes.resize(bytes.size() - 3);  // the file ends inside the last line record
  Write(help_, bytes);
  const Outcome run = Html({});
  // Exit 1 here does not mean that nothing was written: the pages are in place, which the next
  // check of 5.html needs.
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "qhelp: " + help_ +
                         ": damaged: 1 text cut short, marked on the pages (qhelp verify tells "
                         "more)\n");
  // The cut falls in the last line record of the file, so the mark stands on the page of the last
  // chapter.
  EXPECT_NE(Read(fs::path(dir_) / "5.html").find("The file ends after"), std::string::npos);
}

// Each call the export makes, failed in turn: the folder stays as it was
// (old site and links included) and nothing is left beside it.
TEST_F(HtmlCommandTest, EveryFailureLeavesTheFolderAsItWas) {
  OldSite();
  const auto before = Beside();
  // A run without faults counts the calls of each kind; these counts are the bounds of the loops
  // below, so a call added to the export is tested without a change here.
  CapturingPlatform probe_real;
  FaultPlatform probe(probe_real);
  ASSERT_EQ(Html({"--force"}, &probe).code, 0);
  // The probe succeeded and so replaced the old site. It is built again and checked against
  // before, which every later comparison relies on.
  fs::remove_all(dir_);
  OldSite();
  ASSERT_EQ(Differences(Beside(), before), "");
  const struct {
    FakeOp op;
    const char* what;
  } ops[] = {{FakeOp::kRead, "help.HLX: cannot"},       {FakeOp::kCreate, "cannot write"},
             {FakeOp::kWrite, "cannot write"},     {FakeOp::kClose, "cannot write"},
             {FakeOp::kMakeFolder, "cannot make"}, {FakeOp::kLookup, "cannot look"},
             {FakeOp::kListFolder, "cannot read"}, {FakeOp::kExchange, "cannot put"}};
  int runs = 0;
  for (const auto& op : ops) {
    // The input is closed last, once the pages are in place: a failure
    // to close a file that was only read loses nothing.
    const int calls = probe.Calls(op.op) - (op.op == FakeOp::kClose ? 1 : 0);
    // With no calls the inner loop would run zero times and pass without having tested anything.
    ASSERT_GT(calls, 0) << op.what;
    // A read that fails before the index is read fails the open.
    for (int nth = 1; nth <= calls; ++nth) {
      CapturingPlatform real;
      FaultPlatform faults(real);
      // Fails the nth call of this kind alone, with ENOSPC. The site is not rebuilt between
      // rounds: each run must leave it as it was, which is checked before the next one starts.
      faults.AddFault({op.op, nth, false, ENOSPC, -1, ""});
      const Outcome run = Html({"--force"}, &faults);
      ++runs;
      EXPECT_EQ(run.code, 2) << op.what << " " << nth;
      EXPECT_NE(run.err.find(op.what), std::string::npos) << op.what << " " << nth << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(Differences(Beside(), before), "") << op.what << " " << nth;
    }
  }
  // A full disk that takes part of a write, then nothing.
  const int writes = probe.Calls(FakeOp::kWrite);
  // With nth = 1 the first write takes 7 bytes and from the second on none are taken. The faults
  // carry no error number, yet the message must still say that no space is left.
  for (int nth = 1; nth <= writes; ++nth) {
    CapturingPlatform real;
    FaultPlatform faults(real);
    faults.AddFault({FakeOp::kWrite, nth, false, 0, 7, ""});
    faults.AddFault({FakeOp::kWrite, nth + 1, true, 0, 0, ""});
    const Outcome run = Html({"--force"}, &faults);
    EXPECT_EQ(run.code, 2) << nth;
    EXPECT_NE(run.err.find(": cannot write: No space left on device; " + dir_ +
                           " is left as it was\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Differences(Beside(), before), "") << nth;
  }
  // A floor for the whole table, should the counts of the probe shrink to almost nothing.
  EXPECT_GT(runs, 20);
}

// Where the file system cannot swap two names, the old folder is moved
// aside and back on failure.
TEST_F(HtmlCommandTest, WithoutExchangeTheOldFolderIsMovedAside) {
  OldSite();
  const auto before = Beside();
  // 1 fails the move of the old folder aside, 2 the move of the new one into place, 0 neither. The
  // order matters: the failing runs leave the old site for the next, while the successful one
  // replaces it and so comes last.
  for (int failing : {1, 2, 0}) {
    CapturingPlatform real;
    FaultPlatform faults(real);
    // Every exchange fails with EINVAL, which makes the command fall back to renames; the ENOSPC
    // of EveryFailureLeavesTheFolderAsItWas ends the run instead.
    faults.AddFault({FakeOp::kExchange, 1, true, EINVAL, -1, ""});
    if (failing) faults.AddFault({FakeOp::kRename, failing, false, EIO, -1, ""});
    const Outcome run = Html({"--force"}, &faults);
    if (failing) {
      EXPECT_EQ(run.code, 2) << failing;
      EXPECT_NE(run.err.find(failing == 1 ? "cannot move " + dir_ + " aside"
                                          : "cannot put the pages in place as " + dir_ +
                                                ": Input/output error"),
                std::string::npos)
          << run.err;
      // For 2 the old folder had already been moved away, so equality shows that it came back
      // under its name and that the new pages were removed.
      EXPECT_EQ(Differences(Beside(), before), "") << failing;
    } else {
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(Names(Snapshot(dir_)), kPages);
      // The folder moved aside must be gone too, or there would be more than eight names.
      EXPECT_EQ(Names(Beside()).size(), 1 + 1 + kPages.size());
    }
  }
}

TEST_F(HtmlCommandTest, OldContentsThatCannotBeRemovedAreNamed) {
  OldSite();
  CapturingPlatform real;
  FaultPlatform faults(real);
  // The removal of the old contents comes after the new pages are in place, so its failure cannot
  // undo the run: exit 2, but with the new site standing.
  faults.AddFault({FakeOp::kRemoveTree, 1, false, EACCES, -1, ""});
  const Outcome run = Html({"--force"}, &faults);
  EXPECT_EQ(run.code, 2);
  // After the exchange the old contents stand under the working folder's name. Only the start of
  // that name is compared, as its ending is not fixed here.
  EXPECT_NE(run.err.find(dir_ + " is written, but its old contents could not all be removed from " +
                         (root_ / "out" / ".site.qhelp-new-").string()),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Names(Snapshot(dir_)), kPages);
}

// A folder that holds the input, by its name or by its inode at any
// depth, is never replaced: that would remove the input with the rest.
TEST_F(HtmlCommandTest, AFolderThatHoldsTheInputIsRefused) {
  // Kept in memory, because two of the cases move the input into DIR, which the next round
  // removes.
  const std::string original = Read(help_);
  struct Case {
    const char* what;
    std::function<std::string()> make;  // makes the folder, gives the input's name
  };
  const Case cases[] = {
      {"the input inside it", [&] {
         fs::create_directory(dir_);
         fs::rename(help_, fs::path(dir_) / "help.HLX");
         return dir_ + "/help.HLX";
       }},
      {"spelled another way", [&] {
         fs::create_directory(dir_);
         fs::rename(help_, fs::path(dir_) / "help.HLX");
         // The same file as in the case before, but with "/./" and "//" in its name, so comparing
         // the names as text would not find it inside DIR.
         return (root_ / "out").string() + "/./site//help.HLX";
       }},
      {"a hard link to it, deep inside", [&] {
         fs::create_directories(fs::path(dir_) / "a" / "b");
         // The input is named outside DIR; only the inode it shares with a/b/copy.HLX, two folders
         // down, gives it away.
         fs::create_hard_link(help_, fs::path(dir_) / "a" / "b" / "copy.HLX");
         return help_;
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    if (!fs::exists(help_)) Write(help_, original);
    const std::string input = c.make();
    Write(fs::path(dir_) / "old.html", "old");
    // The whole root, not just out/, since the refusal must come before anything is written or
    // moved.
    const auto before = Snapshot(root_);
    std::vector<std::string> args = {"html", input, "-o", dir_, "--force"};
    CapturingPlatform os, errors;
    EXPECT_EQ(RunQhelp(args, os, errors), 2) << c.what;
    EXPECT_EQ(errors.console, "qhelp: " + dir_ +
                                  ": holds the input file, which replacing the folder would "
                                  "remove; write the pages elsewhere\n")
        << c.what;
    EXPECT_EQ(Differences(Snapshot(root_), before), "") << c.what;
    EXPECT_EQ(Read(input), original) << c.what;
  }
}

// A folder replaced keeps its permissions, a folder made new gets the
// umask's (see WritesTheSiteAndNothingElse).
TEST_F(HtmlCommandTest, AReplacedFolderKeepsItsMode) {
  // A full folder is replaced with --force, an empty one without it; both must keep their mode.
  for (const bool full : {true, false}) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    if (full) Write(fs::path(dir_) / "old.html", "old");
    // 0700 differs from what a usual umask gives a new folder (0755 with 022), so a mode that was
    // not carried over shows.
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    const Outcome run = Html(full ? std::vector<std::string>{"--force"} : std::vector<std::string>{});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Names(Snapshot(dir_)), kPages);
    struct stat st;
    ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
    // 07777 takes in the set-id and sticky bits as well, so none may have been added.
    EXPECT_EQ(st.st_mode & 07777, 0700u) << full;
  }
}

// Puts a file into DIR just before the call that takes DIR's place, as
// another program might.
class LateArrival : public ForwardingPlatform {
 public:
  LateArrival(Platform& beneath, std::string dir) : ForwardingPlatform(beneath), dir_(dir) {}
  // The three overrides cover the ways DIR's name can be given up: swapped as b, removed as an
  // empty folder, or moved away as from. The file arrives first, then the real call goes on.
  int Exchange(const char* a, const char* b) override {
    Arrive(b);
    return ForwardingPlatform::Exchange(a, b);
  }
  int RemoveFolder(const char* name) override {
    Arrive(name);
    return ForwardingPlatform::RemoveFolder(name);
  }
  int Rename(const char* from, const char* to) override {
    Arrive(from);
    return ForwardingPlatform::Rename(from, to);
  }

 private:
  // Writes late.txt once, at the first call that names DIR exactly as dir_ spells it; calls on
  // other names, such as the working folder's, pass without effect. It writes directly to the file
  // system, not through the platform.
  void Arrive(const std::string& name) {
    if (name == dir_ && !arrived_) test::WriteBytes(fs::path(dir_) / "late.txt", "late");
    arrived_ = arrived_ || name == dir_;
  }
  std::string dir_;
  bool arrived_ = false;
};

// An empty DIR is replaced without --force only while it is still empty:
// a file that came into it meanwhile is kept, and the run refused.
TEST_F(HtmlCommandTest, AnEmptyFolderThatFillsMeanwhileIsKept) {
  fs::create_directory(dir_);
  CapturingPlatform real;
  LateArrival late(real, dir_);
  // Holds no faults; it is there because Html takes a FaultPlatform, and it passes the calls on to
  // late.
  FaultPlatform logged(late);
  const Outcome run = Html({}, &logged);
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "qhelp: " + dir_ + ": the folder is no longer empty\n");
  // The late file alone, with its contents: no page got into the folder and the file was not swept
  // away.
  EXPECT_EQ(Snapshot(dir_), (std::map<std::string, std::string>{{"late.txt", "late"}}));
  EXPECT_EQ(Names(Beside()).size(), 3u) << "help.HLX, site, site/late.txt: nothing beside";
}

}  // namespace
}  // namespace qh
