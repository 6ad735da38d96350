// Test doubles of the Platform.
//
// MemoryPlatform keeps files in memory and captures the console; its
// standard input may be of every kind a process meets (a file, a pipe, a
// socket, a terminal, a device, closed). It may be called from several
// threads at once.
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
  MemoryPlatform() = default;
  // Takes over other's files, standard input and console.
  MemoryPlatform& operator=(MemoryPlatform&& other);

  int Open(const char* name, int access, Handle* handle) override;
  int Create(const char* name, Handle* handle) override;
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override;
  int ReadAt(Handle handle, uint64_t position, void* buffer, size_t n, size_t* got) override;
  int FileSize(Handle handle, uint64_t* size) override;
  int Write(Handle handle, const void* buffer, size_t n,
            size_t* written) override;
  int Seek(Handle handle, int32_t offset, int origin,
           uint32_t* position) override;
  int Close(Handle handle) override;
  int Delete(const char* name) override;
  bool SameFileAsHandle(Handle handle, const char* name) override;
  int OpenStandardInput(Handle* handle, InputKind* kind) override;
  // Files only: the folder services (ListFolder, MakeFolder, Exchange,
  // RemoveTree, RemoveFolder, Holds) answer ENOSYS, and a directory added
  // is kOther.
  int Lookup(const char* name, EntryKind* kind) override;
  int CreateNew(const char* name, Handle* handle) override;
  int Rename(const char* from, const char* to) override;
  int RenameNew(const char* from, const char* to) override;
  // The mode (see SetMode); owners are not modelled.
  int CopyAttributes(const char* from, const char* to) override;
  void ConsoleWrite(std::string_view bytes) override;
  void ConsoleFlush() override {}
  bool ConsoleIsTerminal() override { return false; }

  // Standard input: what OpenStandardInput gives from now on. A kFile can
  // be read anywhere, and its handles share one file pointer, as
  // descriptors duplicated from one another do; a kDevice reads as a file
  // (/dev/null: no bytes, moves allowed). A kPipe, kSocket or kTerminal
  // can only be read on: every handle of it takes the bytes from the one
  // stream, a move fails with ESPIPE, and so does ReadAt. kClosed (as
  // before any call): OpenStandardInput fails with EBADF. position: where
  // the file pointer stands at first (a kFile that a shell read from).
  void SetStandardInput(std::string bytes, InputKind kind, uint64_t position = 0);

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
  // A file's permissions: 0666 for a new one (no umask), as set, or as
  // CopyAttributes copied them; -1 when there is no such file.
  int Mode(const std::string& name) const;
  void SetMode(const std::string& name, int mode);

  std::string console() const;
  size_t open_handles() const;
  // The name a handle was opened under ("" when it is not open).
  std::string HandleName(Handle handle) const;

 private:
  struct Node {
    std::string bytes;
    bool directory = false;
    bool read_only = false;
    int mode = 0666;
  };
  struct OpenFile {
    std::shared_ptr<Node> node;
    std::string name;
    uint64_t position = 0;
    int access = 0;
    // Standard input's handles: the one file pointer of them all, and
    // whether it can only be read on.
    std::shared_ptr<uint64_t> shared_position;
    bool stream = false;
    uint64_t& at() { return shared_position ? *shared_position : position; }
  };
  OpenFile* Find(Handle handle);
  Handle Add(OpenFile file);

  mutable std::mutex mutex_;  // guards what follows
  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<Handle, OpenFile> handles_;
  Handle next_handle_ = 5;
  std::string console_;
  std::shared_ptr<Node> stdin_node_;
  InputKind stdin_kind_ = InputKind::kClosed;
  std::shared_ptr<uint64_t> stdin_position_;
};

// CreateNew counts as kCreate, ReadAt as kRead, OpenStandardInput as
// kOpen (of the name "(standard input)").
enum class FakeOp {
  kOpen, kCreate, kRead, kWrite, kSeek, kClose, kDelete,
  kLookup, kListFolder, kMakeFolder, kRename, kExchange, kRemoveTree,
  kSize, kRemoveFolder, kAttributes, kHolds,
};
// Every kind, for the sweeps that fail each call in turn.
inline constexpr FakeOp kEveryFakeOp[] = {
    FakeOp::kOpen,       FakeOp::kCreate,     FakeOp::kRead,         FakeOp::kWrite,
    FakeOp::kSeek,       FakeOp::kClose,      FakeOp::kDelete,       FakeOp::kLookup,
    FakeOp::kListFolder, FakeOp::kMakeFolder, FakeOp::kRename,       FakeOp::kExchange,
    FakeOp::kRemoveTree, FakeOp::kSize,       FakeOp::kRemoveFolder, FakeOp::kAttributes,
    FakeOp::kHolds,
};
// The name calls on standard input are logged under.
inline constexpr char kStandardInputLogName[] = "(standard input)";
// "open", "read", ...: how the log names the kind.
const char* FakeOpName(FakeOp op);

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
  int ReadAt(Handle handle, uint64_t position, void* buffer, size_t n, size_t* got) override;
  int FileSize(Handle handle, uint64_t* size) override;
  int Write(Handle handle, const void* buffer, size_t n,
            size_t* written) override;
  int Seek(Handle handle, int32_t offset, int origin,
           uint32_t* position) override;
  int Close(Handle handle) override;
  int Delete(const char* name) override;
  bool SameFileAsHandle(Handle handle, const char* name) override {
    return !blind_to_links_ && beneath().SameFileAsHandle(handle, name);
  }
  int OpenStandardInput(Handle* handle, InputKind* kind) override;
  int Lookup(const char* name, EntryKind* kind) override;
  int ListFolder(const char* name, std::vector<std::string>* names) override;
  int MakeFolder(const char* name) override;
  int CreateNew(const char* name, Handle* handle) override;
  // A failing Rename or Exchange renames nothing.
  int Rename(const char* from, const char* to) override;
  int RenameNew(const char* from, const char* to) override;
  int Exchange(const char* a, const char* b) override;
  int RemoveTree(const char* name) override;
  int RemoveFolder(const char* name) override;
  int CopyAttributes(const char* from, const char* to) override;
  int Holds(const char* folder, Handle handle, bool* holds) override;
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
  // A read (at position, or where the handle stands for null) that the
  // fault fails, or cuts short.
  int FailRead(const Fault& f, Handle handle, const uint64_t* position, void* buffer, size_t n,
               size_t* got);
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
