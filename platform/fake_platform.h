// Test doubles of the Platform.
//
// MemoryPlatform keeps files in memory and captures the console.
// FaultPlatform stands in front of any Platform (a MemoryPlatform or the real
// PosixPlatform) and fails chosen calls: the Nth write with a code, the Nth
// write cut to k bytes, the Nth read with a code (after k bytes came, as a
// bad block inside the range read gives), the Nth seek, close, open or
// create, or the Nth call of a folder service, on every file or on one file
// by name. It logs every call it forwards. Calls may come from several
// threads, as they may to the platform beneath (reads of distinct handles,
// for instance).
#ifndef QH_PLATFORM_FAKE_PLATFORM_H_
#define QH_PLATFORM_FAKE_PLATFORM_H_

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/forwarding_platform.h"
#include "platform/platform.h"

namespace qh {

class MemoryPlatform : public Platform {
 public:
  int Open(const char* name, int access, Handle* handle) override;
  int Create(const char* name, Handle* handle) override;
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override;
  int Write(Handle handle, const void* buffer, size_t n,
            size_t* written) override;
  int Seek(Handle handle, int32_t offset, int origin,
           uint32_t* position) override;
  int Close(Handle handle) override;
  int Delete(const char* name) override;
  bool SameFileAsHandle(Handle handle, const char* name) override;
  // Files only: the folder services (ListFolder, MakeFolder, Exchange,
  // RemoveTree) answer ENOSYS, and a directory added is kOther.
  int Lookup(const char* name, EntryKind* kind) override;
  int CreateNew(const char* name, Handle* handle) override;
  int Rename(const char* from, const char* to) override;
  int RenameNew(const char* from, const char* to) override;
  void ConsoleWrite(std::string_view bytes) override { console_.append(bytes); }
  void ConsoleFlush() override {}
  bool ConsoleIsTerminal() override { return false; }

  // Files.
  void SetFile(const std::string& name, std::string bytes);
  bool HasFile(const std::string& name) const;
  std::string FileBytes(const std::string& name) const;
  void AddDirectory(const std::string& name);
  // Makes `alias` another name of the existing file `name` (a hard link).
  void Link(const std::string& name, const std::string& alias);
  // Files that may be read but not opened for writing.
  void SetReadOnly(const std::string& name);
  std::vector<std::string> FileNames() const;
  // Every file's name and bytes.
  std::map<std::string, std::string> Contents() const;

  const std::string& console() const { return console_; }
  size_t open_handles() const { return handles_.size(); }
  // The name a handle was opened under ("" when it is not open).
  std::string HandleName(Handle handle) const;

 private:
  struct Node {
    std::string bytes;
    bool directory = false;
    bool read_only = false;
  };
  struct OpenFile {
    std::shared_ptr<Node> node;
    std::string name;
    uint64_t position = 0;
    int access = 0;
  };
  OpenFile* Find(Handle handle);

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<Handle, OpenFile> handles_;
  Handle next_handle_ = 5;
  std::string console_;
};

// CreateNew counts as kCreate.
enum class FakeOp {
  kOpen, kCreate, kRead, kWrite, kSeek, kClose, kDelete,
  kLookup, kListFolder, kMakeFolder, kRename, kExchange, kRemoveTree,
};

struct Fault {
  FakeOp op;
  int nth = 1;             // the first matching call that fails (from 1)
  bool and_after = false;  // also every matching call after it
  int code = 28;           // ENOSPC
  // With short_to >= 0: a write takes only this many bytes, without an
  // error (code is not used); a read gets this many (at most the count
  // asked) and then fails with code, or with code 0 just comes short, as
  // at the end of a file.
  long short_to = -1;
  std::string file;        // only calls on this file name ("" = any file)
};

class FaultPlatform : public ForwardingPlatform {
 public:
  explicit FaultPlatform(Platform& beneath) : ForwardingPlatform(beneath) {}

  void AddFault(const Fault& fault) { faults_.push_back({fault, 0}); }
  // Called once, when the first fault fires, after what the failing call
  // itself did (the bytes a short write took): a test can take a snapshot
  // of the files there, which the rest of a failed run must not change.
  void OnFirstFault(std::function<void()> hook) { on_first_fault_ = std::move(hook); }
  // "op name detail" for every call, in order.
  const std::vector<std::string>& log() const { return log_; }
  // How many calls of op were made (on file, or on any file).
  int Calls(FakeOp op, const std::string& file = "") const;

  int Open(const char* name, int access, Handle* handle) override;
  int Create(const char* name, Handle* handle) override;
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override;
  int Write(Handle handle, const void* buffer, size_t n,
            size_t* written) override;
  int Seek(Handle handle, int32_t offset, int origin,
           uint32_t* position) override;
  int Close(Handle handle) override;
  int Delete(const char* name) override;
  bool SameFileAsHandle(Handle handle, const char* name) override {
    return !blind_to_links_ && beneath().SameFileAsHandle(handle, name);
  }
  int Lookup(const char* name, EntryKind* kind) override;
  int ListFolder(const char* name, std::vector<std::string>* names) override;
  int MakeFolder(const char* name) override;
  int CreateNew(const char* name, Handle* handle) override;
  // A failing Rename or Exchange renames nothing.
  int Rename(const char* from, const char* to) override;
  int RenameNew(const char* from, const char* to) override;
  int Exchange(const char* a, const char* b) override;
  int RemoveTree(const char* name) override;
  // From now on SameFileAsHandle answers false: a platform that cannot tell
  // two names of one file apart, for making the files that a program which
  // never asks leaves behind.
  void BlindToLinks() { blind_to_links_ = true; }

 private:
  struct Armed {
    Fault fault;
    int seen;
  };
  // Counts the call against every fault of its kind; the fault that fires,
  // or nullptr.
  const Fault* Match(FakeOp op, const std::string& file);
  // The failing call's result, after the first-fault hook has run.
  int Fired(int code);
  void Log(FakeOp op, const std::string& file, const std::string& detail);
  std::string NameOf(Handle handle) const;
  // Records the name of an opened handle (null: the handle is closed).
  void Name(Handle handle, const char* name);

  mutable std::mutex mutex_;  // guards what follows
  std::vector<Armed> faults_;
  std::vector<std::string> log_;
  std::map<Handle, std::string> names_;
  std::function<void()> on_first_fault_;
  bool blind_to_links_ = false;
};

}  // namespace qh

#endif  // QH_PLATFORM_FAKE_PLATFORM_H_
