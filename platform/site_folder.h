// The folder that an export fills: written as a fresh folder beside it and
// put in its place only once complete, so that a failure at any point (a
// full disk, a read error, a kill) leaves the folder as it was.
//
// Nothing follows a symbolic link: a folder named by a link is refused,
// pages are created only as new files in the fresh folder, and the old
// contents that a replaced folder held are removed without following the
// links among them.
#ifndef QH_PLATFORM_SITE_FOLDER_H_
#define QH_PLATFORM_SITE_FOLDER_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qh {

class SiteFolder {
 public:
  // dir: the folder to write, as the user named it.
  SiteFolder(Platform& os, std::string dir);
  ~SiteFolder();
  SiteFolder(const SiteFolder&) = delete;
  SiteFolder& operator=(const SiteFolder&) = delete;

  // Checks the folder and makes the fresh one beside it (with the
  // folder's permissions, owner and group when it exists). The folder may
  // be missing (it is made) or empty; one that holds anything is refused
  // unless replace is set, and one that holds the input (the file open as
  // input, by device and inode at any depth, or by its name input_name)
  // always, since replacing it would remove the input. false with
  // problem() set when it is refused or the fresh folder cannot be made.
  bool Prepare(bool replace, Handle input = -1, const std::string& input_name = "");

  // The pages, written into the fresh folder: Begin creates the file
  // `name` (a plain name, no slash) as a new file, Write adds to the page
  // begun last, End closes it. 0 or an error code.
  int Begin(const std::string& name);
  int Write(std::string_view text);
  int End();
  // The same in one of kLanes lanes, each with a page of its own open:
  // the calls of different lanes may come from different threads at once
  // (creating pages one after another waits on the file system, which
  // meanwhile fills those of other lanes). Lane 0 is the calls above.
  static constexpr size_t kLanes = 4;
  int BeginIn(size_t lane, const std::string& name);
  int WriteIn(size_t lane, std::string_view text);
  int EndIn(size_t lane);

  // Puts the fresh folder in the folder's place (atomically, where the file
  // system can swap two names) and removes the old contents; an empty
  // folder replaced without replace set is removed only while it is still
  // empty (rmdir), so that nothing that came into it meanwhile is lost.
  // false with problem() set when the folder is left as it was, or, with
  // leftover() set, when the pages are in place but the old contents could
  // not all be removed.
  bool Publish();

  // Removes the fresh folder after a failure; false with problem() set
  // when that fails too (the fresh folder's name is then in the message).
  bool Abandon();

  // What went wrong, in one line without "qhelp: ".
  const std::string& problem() const { return problem_; }
  // Where old contents were left, when Publish could not remove them.
  const std::string& leftover() const { return leftover_; }
  // The fresh folder's name ("" before Prepare).
  const std::string& fresh() const { return fresh_; }

 private:
  bool Fail(const std::string& what, int code);
  // Fails as Fail does, the fresh folder removed first.
  bool Withdraw(const std::string& what, int code);
  // A name beside the folder that nothing has: a hidden one with a tag.
  bool MakeBeside(const std::string& tag, bool folder, std::string* name);
  bool ReplaceBySwap();
  bool ReplaceEmpty();
  bool ReplaceByRenames();
  // Removes the old contents, now under the name old.
  bool RemoveOld(const std::string& old);

  Platform& os_;
  std::string dir_;     // without trailing slashes
  std::string parent_;  // "" for the current folder, else ending in '/'
  std::string base_;
  std::string fresh_;
  bool exists_ = false;
  bool replace_ = false;
  // Each lane's open page.
  bool open_[kLanes] = {};
  Handle handle_[kLanes] = {};
  std::string problem_, leftover_;
};

}  // namespace qh

#endif  // QH_PLATFORM_SITE_FOLDER_H_
