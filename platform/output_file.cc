/*
 * Decides whether an output may be written, then carries the bytes to the console or into a
 * temporary file that takes the output's name at Commit. For a named file Open must succeed before
 * Write or Commit, since it makes the writer they use. A name in temp_ means there is a file to
 * clean up: Open sets it, and a successful Commit or Abandon clears it, so the destructor's
 * Abandon does nothing after either.
 */
#include "platform/output_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/error_codes.h"

namespace qh {
namespace {

// How many names are tried before EEXIST is given back.
constexpr int kTempTries = 100;

}  // namespace

OutputRefusal CheckOutput(Platform& os, const std::string& output, Handle input, bool replace) {
  return CheckOutput(
      os, output, [&os, input](const std::string& name) { return os.SameFileAsHandle(input, name.c_str()); },
      replace);
}

OutputRefusal CheckOutput(Platform& os, const std::string& output,
                          const std::function<bool(const std::string&)>& is_input, bool replace) {
  if (output == kStandardStream) return OutputRefusal::kNone;
  // Asked before the lookup, so that an output which is the input is refused even when replace is
  // set.
  if (is_input(output)) return OutputRefusal::kIsInput;
  EntryKind kind = EntryKind::kNone;
  // A name that cannot be looked at cannot be written either: the create
  // of the temporary file beside it says why.
  if (os.Lookup(output.c_str(), &kind) != 0) return OutputRefusal::kNone;
  switch (kind) {
    case EntryKind::kNone: return OutputRefusal::kNone;
    case EntryKind::kFile: return replace ? OutputRefusal::kNone : OutputRefusal::kExists;
    case EntryKind::kLink: return OutputRefusal::kLink;
    case EntryKind::kFolder:
    case EntryKind::kOther: return OutputRefusal::kNotRegular;
  }
  return OutputRefusal::kNone;
}

std::string WriteFailureText(int code, bool is_stdout) {
  if (code == EEXIST) return RefusalText(OutputRefusal::kExists);
  return "cannot write: " + ErrorText(code) + (is_stdout ? "" : "; not written");
}

std::string RefusalText(OutputRefusal refusal) {
  switch (refusal) {
    case OutputRefusal::kNone: break;
    case OutputRefusal::kIsInput: return "is the input file; name another output with -o";
    case OutputRefusal::kExists: return "exists; --force replaces it";
    case OutputRefusal::kNotRegular:
      return "is not a regular file; to write into it, use -o - and a redirection";
    case OutputRefusal::kLink:
      return "is a symbolic link; name the file it points to, or use -o - and a redirection";
  }
  return "";
}

// "out/a.txt" with n 1 gives "out/.a.txt.1.tmp"; without a slash the base starts at 0. Staying in
// the same directory lets the later rename be a plain change of name.
std::string TempNameBeside(const std::string& path, int n) {
  const size_t slash = path.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, base) + "." + path.substr(base) + "." + std::to_string(n) + ".tmp";
}

// Only EEXIST moves on to the next number; another error ends the search at once. On failure temp
// is emptied, so that Abandon does not delete a file that this output never made.
int CreateTempBeside(Platform& os, const std::string& path, std::string* temp, Handle* handle) {
  int code = EEXIST;
  for (int n = 1; n <= kTempTries && code == EEXIST; ++n) {
    *temp = TempNameBeside(path, n);
    code = os.CreateNew(temp->c_str(), handle);
  }
  if (code != 0) temp->clear();
  return code;
}

int OutputFile::Open() {
  if (is_stdout()) return 0;
  if (int code = CreateTempBeside(os_, name_, &temp_, &handle_)) return code;
  // A file that replaces another allows what the old one allowed, from
  // its first byte on.
  const int code = os_.CopyAttributes(name_.c_str(), temp_.c_str());
  // ENOENT means that there is no old file to take attributes from, which is no failure.
  if (code != 0 && code != ENOENT) {
    Abandon();
    return code;
  }
  // The memory that holds the old file's bytes is freed beside the writing
  // rather than by the rename at the end, which the caller waits for. When
  // no thread can be had, the rename frees it.
  if (code == 0) {
    try {
      forgetting_ = std::thread([this] { os_.ForgetCachedBytes(name_.c_str()); });
    } catch (const std::system_error&) {
    }
  }
  behind_ = std::make_unique<WriteBehind>(os_, handle_);
  writer_ = std::make_unique<BlockWriter>(os_, handle_);
  writer_->SendOutBehind(behind_.get(), 0);
  return 0;
}

int OutputFile::Write(const void* bytes, size_t n) {
  if (is_stdout()) {
    os_.ConsoleWrite(std::string_view(static_cast<const char*>(bytes), n));
    stdout_count_ += n;
    return 0;
  }
  return writer_->Write(bytes, n);
}

int OutputFile::Commit(bool replace) {
  if (is_stdout()) {
    os_.ConsoleFlush();
    return 0;
  }
  // The order matters: the writer's last bytes go out, the write-behind stops, and only then is
  // the handle closed. The close happens even after a failed flush, whose code is the one kept.
  int code = writer_->Flush();
  behind_.reset();
  const int closed = os_.Close(handle_);
  // Keeps Abandon from closing the handle a second time.
  handle_ = -1;
  if (code == 0) code = closed;
  if (code == 0)
    code = replace ? os_.Rename(temp_.c_str(), name_.c_str())
                   : os_.RenameNew(temp_.c_str(), name_.c_str());
  // Joined on failure too, so that the thread is done with name_ and os_ when Commit returns.
  FinishForgetting();
  if (code != 0) {
    Abandon();
    return code;
  }
  temp_.clear();
  return 0;
}

void OutputFile::Abandon() {
  if (temp_.empty()) return;
  behind_.reset();
  if (handle_ >= 0) os_.Close(handle_);
  handle_ = -1;
  // The file is closed by now; its name is still needed for the report, so temp_ is cleared last.
  const int code = RemoveMadeFile(os_, temp_);
  if (code != 0 && tell_left_over_) tell_left_over_(temp_, code);
  temp_.clear();
}

// A file already gone counts as removed, also when the second try is the one to find it so.
int RemoveMadeFile(Platform& os, const std::string& name) {
  int code = os.Delete(name.c_str());
  if (code != 0 && code != ENOENT) code = os.Delete(name.c_str());
  return code == ENOENT ? 0 : code;
}

}  // namespace qh
