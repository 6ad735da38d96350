#include "qhelp/help_file_in_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "reading/help_file_impl.h"

namespace qh {
namespace {

constexpr char kName[] = "memory.HLX";
constexpr Handle kHandle = 3;

// A platform that holds one file, read-only, and nothing else: the reader
// sees the same calls and results as on disk.
class BytesPlatform : public Platform {
 public:
  explicit BytesPlatform(std::string bytes) : bytes_(std::move(bytes)) {}

  int Open(const char* name, int access, Handle* handle) override {
    if (std::strcmp(name, kName) != 0) return ENOENT;
    if ((access & 3) != kAccessRead) return EROFS;
    if (open_) return EMFILE;
    open_ = true;
    position_ = 0;
    *handle = kHandle;
    return 0;
  }
  int Create(const char*, Handle*) override { return EROFS; }
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override {
    if (!Valid(handle)) return EBADF;
    const size_t take = position_ < bytes_.size() ? std::min(n, bytes_.size() - position_) : 0;
    std::memcpy(buffer, bytes_.data() + position_, take);
    position_ += take;
    *got = take;
    return 0;
  }
  int Write(Handle, const void*, size_t, size_t*) override { return EBADF; }
  int Seek(Handle handle, int32_t offset, int origin, uint32_t* position) override {
    if (!Valid(handle)) return EBADF;
    const int64_t base = origin == kSeekStart     ? 0
                         : origin == kSeekCurrent ? static_cast<int64_t>(position_)
                                                  : static_cast<int64_t>(bytes_.size());
    const int64_t at = base + offset;
    if (at < 0) return EINVAL;
    if (at > static_cast<int64_t>(UINT32_MAX)) return EOVERFLOW;
    position_ = static_cast<size_t>(at);
    *position = static_cast<uint32_t>(at);
    return 0;
  }
  int Close(Handle handle) override {
    if (!Valid(handle)) return EBADF;
    open_ = false;
    return 0;
  }
  int Delete(const char*) override { return EROFS; }
  bool SameFileAsHandle(Handle handle, const char* name) override {
    return Valid(handle) && std::strcmp(name, kName) == 0;
  }
  void ConsoleWrite(std::string_view) override {}
  void ConsoleFlush() override {}
  bool ConsoleIsTerminal() override { return false; }

 private:
  bool Valid(Handle handle) const { return open_ && handle == kHandle; }

  std::string bytes_;
  bool open_ = false;
  size_t position_ = 0;
};

}  // namespace

std::unique_ptr<HelpFile> OpenHelpFileInMemory(std::string bytes, OpenError* error) {
  auto owned = std::make_unique<BytesPlatform>(std::move(bytes));
  Platform& os = *owned;
  auto impl = std::make_unique<HelpFileImpl>(os, std::move(owned));
  if (!impl->Open(kName, error)) return nullptr;
  return std::make_unique<HelpFile>(std::move(impl));
}

}  // namespace qh
