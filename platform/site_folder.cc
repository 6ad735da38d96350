#include "platform/site_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/error_codes.h"

namespace qh {

SiteFolder::SiteFolder(Platform& os, std::string dir) : os_(os), dir_(std::move(dir)) {
  while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
  const size_t slash = dir_.rfind('/');
  if (slash == std::string::npos) {
    base_ = dir_;
  } else {
    parent_ = dir_.substr(0, slash + 1);
    base_ = dir_.substr(slash + 1);
  }
}

SiteFolder::~SiteFolder() {
  for (size_t lane = 0; lane < kLanes; ++lane)
    if (open_[lane]) os_.Close(handle_[lane]);
}

bool SiteFolder::Fail(const std::string& what, int code) {
  problem_ = code == 0 ? what : what + ": " + ErrorText(code);
  return false;
}

bool SiteFolder::Withdraw(const std::string& what, int code) {
  Fail(what, code);
  const std::string why = problem_;
  problem_ = Abandon() ? why : why + "; " + problem_;
  return false;
}

namespace {

// The name with "./" parts and doubled slashes taken out, for telling
// whether one name lies under another.
std::string Tidy(const std::string& name) {
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    const size_t end = std::min(name.find('/', i), name.size());
    const std::string part = name.substr(i, end - i);
    // An empty part other than the first is a doubled slash.
    if (part != "." && (!part.empty() || i == 0)) {
      if (!out.empty() && out.back() != '/') out += '/';
      out += part.empty() ? "/" : part;
    }
    i = end + 1;
  }
  return out;
}

// True when the name path lies under the folder's name.
bool NameUnder(const std::string& path, const std::string& folder) {
  const std::string p = Tidy(path), f = Tidy(folder);
  return !f.empty() && p.size() > f.size() && p.compare(0, f.size(), f) == 0 &&
         (f.back() == '/' || p[f.size()] == '/');
}

}  // namespace

bool SiteFolder::Prepare(bool replace, Handle input, const std::string& input_name) {
  replace_ = replace;
  if (base_.empty() || base_ == "." || base_ == "..")
    return Fail(dir_ + ": name the folder to write by its own name, such as " +
                    (dir_ == "/" ? std::string("/srv/help") : parent_ + "help"),
                0);
  EntryKind kind;
  if (int code = os_.Lookup(dir_.c_str(), &kind)) return Fail(dir_ + ": cannot look it up", code);
  switch (kind) {
    case EntryKind::kNone:
      exists_ = false;
      break;
    case EntryKind::kLink:
      return Fail(dir_ + ": is a symbolic link, which is not followed; name the folder itself",
                  0);
    case EntryKind::kFolder: {
      exists_ = true;
      std::vector<std::string> names;
      if (int code = os_.ListFolder(dir_.c_str(), &names))
        return Fail(dir_ + ": cannot read the folder", code);
      if (!names.empty() && !replace)
        return Fail(dir_ + ": the folder is not empty (" + std::to_string(names.size()) +
                        (names.size() == 1 ? " entry" : " entries") +
                        "); --force replaces all it holds",
                    0);
      bool holds = !input_name.empty() && NameUnder(input_name, dir_);
      if (!holds && input >= 0 && !names.empty()) {
        if (int code = os_.Holds(dir_.c_str(), input, &holds))
          return Fail(dir_ + ": cannot look through the folder", code);
      }
      if (holds)
        return Fail(dir_ + ": holds the input file, which replacing the folder would remove; "
                           "write the pages elsewhere",
                    0);
      break;
    }
    default:
      return Fail(dir_ + ": exists and is not a folder", 0);
  }
  if (!MakeBeside("new", true, &fresh_)) return false;
  if (exists_) {
    if (int code = os_.CopyAttributes(dir_.c_str(), fresh_.c_str()))
      return Withdraw("cannot give the new folder the permissions of " + dir_, code);
  }
  return true;
}

bool SiteFolder::MakeBeside(const std::string& tag, bool folder, std::string* name) {
  std::random_device seed;
  std::mt19937 random(seed());
  int code = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[9];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    const std::string candidate = parent_ + "." + base_ + ".qhelp-" + tag + "-" + suffix;
    if (!folder) {
      EntryKind kind;
      code = os_.Lookup(candidate.c_str(), &kind);
      if (code == 0 && kind == EntryKind::kNone) {
        *name = candidate;
        return true;
      }
    } else {
      code = os_.MakeFolder(candidate.c_str());
      if (code == 0) {
        *name = candidate;
        return true;
      }
    }
    if (code != 0 && code != EEXIST) break;
  }
  return Fail("cannot make a folder beside " + dir_, code == 0 ? EEXIST : code);
}

int SiteFolder::Begin(const std::string& name) { return BeginIn(0, name); }
int SiteFolder::Write(std::string_view text) { return WriteIn(0, text); }
int SiteFolder::End() { return EndIn(0); }

int SiteFolder::BeginIn(size_t lane, const std::string& name) {
  const std::string path = fresh_ + "/" + name;
  if (int code = os_.CreateNew(path.c_str(), &handle_[lane])) return code;
  open_[lane] = true;
  return 0;
}

int SiteFolder::WriteIn(size_t lane, std::string_view text) {
  while (!text.empty()) {
    size_t written = 0;
    if (int code = os_.Write(handle_[lane], text.data(), text.size(), &written)) return code;
    // A write that takes nothing is a full disk, as the system would say
    // on the next try.
    if (written == 0) return ENOSPC;
    text.remove_prefix(written);
  }
  return 0;
}

int SiteFolder::EndIn(size_t lane) {
  open_[lane] = false;
  return os_.Close(handle_[lane]);
}

bool SiteFolder::Publish() {
  if (!exists_) {
    if (int code = os_.Rename(fresh_.c_str(), dir_.c_str()))
      return Withdraw("cannot put the pages in place as " + dir_, code);
    return true;
  }
  return replace_ ? ReplaceBySwap() : ReplaceEmpty();
}

// The folder was empty when checked, and must still be, since only
// --force replaces contents: rmdir removes it only so. A folder renamed
// onto a name replaces nothing but an empty folder, so what appears under
// the name meanwhile is safe too.
bool SiteFolder::ReplaceEmpty() {
  if (int code = os_.RemoveFolder(dir_.c_str())) {
    if (code == ENOTEMPTY || code == EEXIST)
      return Withdraw(dir_ + ": the folder is no longer empty", 0);
    return Withdraw("cannot replace the empty folder " + dir_, code);
  }
  if (int code = os_.Rename(fresh_.c_str(), dir_.c_str())) {
    // The empty folder back, as it was, unless something else took its name.
    if (os_.MakeFolder(dir_.c_str()) == 0) os_.CopyAttributes(fresh_.c_str(), dir_.c_str());
    return Withdraw("cannot put the pages in place as " + dir_, code);
  }
  return true;
}

bool SiteFolder::ReplaceBySwap() {
  const int code = os_.Exchange(fresh_.c_str(), dir_.c_str());
  if (code == ENOSYS || code == EINVAL) return ReplaceByRenames();
  if (code != 0) return Withdraw("cannot put the pages in place as " + dir_, code);
  return RemoveOld(fresh_);  // the fresh folder's name now holds the old contents
}

bool SiteFolder::RemoveOld(const std::string& old) {
  if (int code = os_.RemoveTree(old.c_str())) {
    leftover_ = old;
    return Fail(dir_ + " is written, but its old contents could not all be removed from " + old,
                code);
  }
  return true;
}

// Where the file system cannot swap two names: the old folder is moved
// aside, the new one takes its name, and on failure the old one comes back.
bool SiteFolder::ReplaceByRenames() {
  std::string aside;
  if (!MakeBeside("old", false, &aside)) return Withdraw(problem_, 0);
  if (int code = os_.Rename(dir_.c_str(), aside.c_str()))
    return Withdraw("cannot move " + dir_ + " aside to replace it", code);
  if (int code = os_.Rename(fresh_.c_str(), dir_.c_str())) {
    std::string why = "cannot put the pages in place as " + dir_;
    if (int back = os_.Rename(aside.c_str(), dir_.c_str()))
      why += " (" + ErrorText(code) + "), and the old folder could not be moved back from " +
             aside + ": " + ErrorText(back);
    else
      why += ": " + ErrorText(code);
    return Withdraw(why, 0);
  }
  return RemoveOld(aside);
}

bool SiteFolder::Abandon() {
  for (size_t lane = 0; lane < kLanes; ++lane) {
    if (open_[lane]) os_.Close(handle_[lane]);
    open_[lane] = false;
  }
  if (fresh_.empty()) return true;
  if (int code = os_.RemoveTree(fresh_.c_str()))
    return Fail("cannot remove the unfinished pages in " + fresh_, code);
  return true;
}

}  // namespace qh
