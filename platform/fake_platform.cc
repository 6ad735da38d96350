/*
 * Serves files from a map of names to shared nodes, and can set a layer in front that makes chosen
 * calls fail. In the memory half an open handle holds its node by shared pointer, so a name can be
 * deleted, renamed or replaced while the handle goes on with the same bytes. In the fault half a
 * call finds the name of its handle, logs itself and asks Match for a fault, then either ends
 * through Fired or goes on to the platform beneath. Each half has one mutex that is not recursive,
 * so code holding it must not call a method that locks it again.
 */
#include "platform/fake_platform.h"

#include <algorithm>
#include <mutex>
#include <cerrno>
#include <cstring>

namespace qh {

// ---- MemoryPlatform ----

MemoryPlatform& MemoryPlatform::operator=(MemoryPlatform&& other) {
  // Self-assignment has to leave before the lock, since taking one std::mutex twice in a thread is
  // undefined.
  if (this == &other) return *this;
  // Takes both mutexes without deadlock, even when two threads assign in opposite directions.
  std::scoped_lock lock(mutex_, other.mutex_);
  files_ = std::move(other.files_);
  handles_ = std::move(other.handles_);
  // The open handles move over, so the counter comes with them; otherwise Add could hand out a
  // number still in use.
  next_handle_ = other.next_handle_;
  console_ = std::move(other.console_);
  stdin_node_ = std::move(other.stdin_node_);
  stdin_kind_ = other.stdin_kind_;
  stdin_position_ = std::move(other.stdin_position_);
  return *this;
}

// Every public call takes the lock; the private helpers run under it.
MemoryPlatform::OpenFile* MemoryPlatform::Find(Handle handle) {
  // The pointer returned leads into handles_, so it may be used only while the caller still holds
  // the lock and the entry is not erased.
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

// The counter goes up and Close does not give numbers back, so a handle used after Close is not
// found and gets EBADF instead of reaching a newer file.
Handle MemoryPlatform::Add(OpenFile file) {
  const Handle h = next_handle_++;
  handles_[h] = std::move(file);
  return h;
}

int MemoryPlatform::Open(const char* name, int access, Handle* handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(name);
  if (it == files_.end()) return ENOENT;
  if (it->second->directory) return EISDIR;
  // The low two bits of access hold the mode. The read-only flag is checked when a file is opened
  // or created, not in Write, so a handle opened for writing before SetReadOnly can still write.
  if ((access & 3) != kAccessRead && it->second->read_only) return EACCES;
  *handle = Add(OpenFile{it->second, name, 0, access & 3, nullptr, false});
  return 0;
}

int MemoryPlatform::Create(const char* name, Handle* handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (*name == '\0') return ENOENT;
  // Adds an empty slot for a new name, filled at once. A fresh node is neither a directory nor
  // read-only, so the refusals below concern existing entries and leave no new name behind.
  auto& node = files_[name];
  if (!node) node = std::make_shared<Node>();
  if (node->directory) return EISDIR;
  if (node->read_only) return EACCES;
  // Empties the node in place instead of replacing it, so other links and open handles see the
  // file cut to nothing too.
  node->bytes.clear();
  *handle = Add(OpenFile{node, name, 0, kAccessWrite, nullptr, false});
  return 0;
}

int MemoryPlatform::OpenStandardInput(Handle* handle, InputKind* kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  *kind = stdin_kind_;
  if (stdin_kind_ == InputKind::kClosed) return EBADF;
  // The flag makes Seek and ReadAt answer ESPIPE and FileSize report 0. Handles of a file or
  // device stay seekable, though they share stdin_position_ as well.
  const bool stream = stdin_kind_ == InputKind::kPipe || stdin_kind_ == InputKind::kSocket ||
                      stdin_kind_ == InputKind::kTerminal;
  *handle = Add(OpenFile{stdin_node_, kStandardInputLogName, 0, kAccessRead, stdin_position_,
                         stream});
  return 0;
}

// Makes a new node and a new file pointer instead of changing the old ones, so handles opened on
// the earlier input keep reading that input from where they stood.
void MemoryPlatform::SetStandardInput(std::string bytes, InputKind kind, uint64_t position) {
  std::lock_guard<std::mutex> lock(mutex_);
  stdin_node_ = std::make_shared<Node>();
  stdin_node_->bytes = std::move(bytes);
  stdin_node_->read_only = true;
  stdin_kind_ = kind;
  stdin_position_ = std::make_shared<uint64_t>(position);
}

namespace {

// Up to n bytes of bytes from position on; how many.
size_t CopyOut(const std::string& bytes, uint64_t position, void* buffer, size_t n) {
  // This test must come first, or the subtraction below would wrap. With 10 bytes, position 7 and
  // n 8, three bytes are copied; at position 10 none are, which callers see as success with a
  // count of 0.
  if (position >= bytes.size()) return 0;
  size_t take = bytes.size() - static_cast<size_t>(position);
  if (take > n) take = n;
  std::memcpy(buffer, bytes.data() + position, take);
  return take;
}

}  // namespace

int MemoryPlatform::Read(Handle handle, void* buffer, size_t n, size_t* got) {
  std::lock_guard<std::mutex> lock(mutex_);
  OpenFile* f = Find(handle);
  if (!f) return EBADF;
  if (f->access == kAccessWrite) return EBADF;
  // A reference, so that the step forward below moves the shared pointer for standard input and
  // the handle's own position for other files.
  uint64_t& at = f->at();
  *got = CopyOut(f->node->bytes, at, buffer, n);
  at += *got;
  return 0;
}

// Works from the position passed in and leaves the file pointer alone, so it can be mixed with
// Read on one handle.
int MemoryPlatform::ReadAt(Handle handle, uint64_t position, void* buffer, size_t n,
                           size_t* got) {
  std::lock_guard<std::mutex> lock(mutex_);
  OpenFile* f = Find(handle);
  if (!f) return EBADF;
  if (f->access == kAccessWrite) return EBADF;
  if (f->stream) return ESPIPE;
  *got = CopyOut(f->node->bytes, position, buffer, n);
  return 0;
}

int MemoryPlatform::FileSize(Handle handle, uint64_t* size) {
  std::lock_guard<std::mutex> lock(mutex_);
  OpenFile* f = Find(handle);
  if (!f) return EBADF;
  // What a pipe tells of itself.
  *size = f->stream ? 0 : f->node->bytes.size();
  return 0;
}

int MemoryPlatform::Write(Handle handle, const void* buffer, size_t n,
                          size_t* written) {
  std::lock_guard<std::mutex> lock(mutex_);
  OpenFile* f = Find(handle);
  if (!f) return EBADF;
  if (f->access == kAccessRead) return EBADF;
  std::string& bytes = f->node->bytes;
  // A write past the end fills the gap with zeros: 4 bytes at position 10 of a 6-byte file make it
  // 14 bytes long, with bytes 6 to 9 zero. The handle's own position serves here because handles
  // with a shared one are read-only and were refused above.
  if (bytes.size() < f->position + n) bytes.resize(f->position + n, '\0');
  std::memcpy(bytes.data() + f->position, buffer, n);
  f->position += n;
  *written = n;
  return 0;
}

int MemoryPlatform::Seek(Handle handle, int32_t offset, int origin,
                         uint32_t* position) {
  std::lock_guard<std::mutex> lock(mutex_);
  OpenFile* f = Find(handle);
  if (!f) return EBADF;
  if (f->stream) return ESPIPE;
  uint64_t& now = f->at();
  // An origin that is neither start nor current counts from the end.
  int64_t base = origin == kSeekStart     ? 0
                 : origin == kSeekCurrent ? static_cast<int64_t>(now)
                                          : static_cast<int64_t>(
                                                f->node->bytes.size());
  // Summed in 64 bits and checked before the pointer changes, so a refused move leaves it where it
  // was. From the end of a 10-byte file, offset -4 gives 6, while -12 gives -2 and EINVAL. A place
  // past the end is allowed.
  int64_t at = base + offset;
  if (at < 0) return EINVAL;
  if (at > static_cast<int64_t>(UINT32_MAX)) return EOVERFLOW;
  now = static_cast<uint64_t>(at);
  *position = static_cast<uint32_t>(at);
  return 0;
}

int MemoryPlatform::Close(Handle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  return handles_.erase(handle) ? 0 : EBADF;
}

// Removes the name only; the node lives on while a link or an open handle holds it. A read-only
// file can be deleted.
int MemoryPlatform::Delete(const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(name);
  if (it == files_.end()) return ENOENT;
  if (it->second->directory) return EISDIR;
  files_.erase(it);
  return 0;
}

// A missing name is an answer, not an error: the status is 0 and the kind is kNone.
int MemoryPlatform::Lookup(const char* name, EntryKind* kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(name);
  *kind = it == files_.end()        ? EntryKind::kNone
          : it->second->directory ? EntryKind::kOther
                                  : EntryKind::kFile;
  return 0;
}

// Unlike Create, refuses an existing name and gives a handle that can read as well as write.
int MemoryPlatform::CreateNew(const char* name, Handle* handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (*name == '\0') return ENOENT;
  if (files_.count(name)) return EEXIST;
  auto node = std::make_shared<Node>();
  files_[name] = node;
  *handle = Add(OpenFile{node, name, 0, kAccessReadWrite, nullptr, false});
  return 0;
}

int MemoryPlatform::Rename(const char* from, const char* to) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(from);
  if (it == files_.end()) return ENOENT;
  auto target = files_.find(to);
  if (target != files_.end() && target->second->directory) return EISDIR;
  // This copy keeps the node alive across the erase, and erasing before inserting lets a file be
  // renamed to its own name. A file already at the target loses that name, but its open handles
  // keep its node.
  auto node = it->second;
  files_.erase(it);
  files_[to] = node;
  return 0;
}

int MemoryPlatform::RenameNew(const char* from, const char* to) {
  {
    // The block ends the lock before Rename, which takes the same mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    if (files_.count(to)) return EEXIST;
  }
  return Rename(from, to);
}

int MemoryPlatform::CopyAttributes(const char* from, const char* to) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto a = files_.find(from), b = files_.find(to);
  if (a == files_.end() || b == files_.end()) return ENOENT;
  b->second->mode = a->second->mode;
  return 0;
}

// Compares nodes, not names: a hard link matches, while a name that was deleted and created again
// does not. A closed handle or missing name gives false.
bool MemoryPlatform::SameFileAsHandle(Handle handle, const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  OpenFile* f = Find(handle);
  auto it = files_.find(name);
  return f && it != files_.end() && it->second == f->node;
}

void MemoryPlatform::ConsoleWrite(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  console_.append(bytes);
}

// Puts a new node under the name, so the file is writable with mode 0666 again, and older links
// and handles keep the former bytes.
void MemoryPlatform::SetFile(const std::string& name, std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  files_[name] = node;
}

bool MemoryPlatform::HasFile(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(name);
  return it != files_.end() && !it->second->directory;
}

std::string MemoryPlatform::FileBytes(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(name);
  return it == files_.end() ? std::string() : it->second->bytes;
}

void MemoryPlatform::AddDirectory(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto node = std::make_shared<Node>();
  node->directory = true;
  files_[name] = node;
}

void MemoryPlatform::Link(const std::string& name, const std::string& alias) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An unknown name makes at() throw std::out_of_range. The right side is evaluated first, so no
  // empty alias is left behind.
  files_[alias] = files_.at(name);
}

// The flag sits on the node and so holds for every link to it. An unknown name throws.
void MemoryPlatform::SetReadOnly(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.at(name)->read_only = true;
}

// Sorted by name, as the map is; a file with two links is listed twice.
std::vector<std::string> MemoryPlatform::FileNames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, node] : files_)
    if (!node->directory) names.push_back(name);
  return names;
}

std::map<std::string, std::string> MemoryPlatform::Contents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<std::string, std::string> contents;
  for (const auto& [name, node] : files_)
    if (!node->directory) contents[name] = node->bytes;
  return contents;
}

int MemoryPlatform::Mode(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(name);
  return it == files_.end() ? -1 : it->second->mode;
}

void MemoryPlatform::SetMode(const std::string& name, int mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.at(name)->mode = mode;
}

std::string MemoryPlatform::console() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return console_;
}

size_t MemoryPlatform::open_handles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handles_.size();
}

// The name is the one given at opening; a later Rename does not change it.
std::string MemoryPlatform::HandleName(Handle handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = handles_.find(handle);
  return it == handles_.end() ? std::string() : it->second.name;
}

// ---- FaultPlatform ----

const char* FakeOpName(FakeOp op) {
  // Calls builds its search prefix from these same words, so the log and the count agree.
  switch (op) {
    case FakeOp::kOpen: return "open";
    case FakeOp::kCreate: return "create";
    case FakeOp::kRead: return "read";
    case FakeOp::kWrite: return "write";
    case FakeOp::kSeek: return "seek";
    case FakeOp::kClose: return "close";
    case FakeOp::kDelete: return "delete";
    case FakeOp::kLookup: return "lookup";
    case FakeOp::kListFolder: return "list";
    case FakeOp::kMakeFolder: return "mkdir";
    case FakeOp::kRename: return "rename";
    case FakeOp::kExchange: return "exchange";
    case FakeOp::kRemoveTree: return "remove-tree";
    case FakeOp::kSize: return "size";
    case FakeOp::kRemoveFolder: return "rmdir";
    case FakeOp::kAttributes: return "attributes";
    case FakeOp::kHolds: return "holds";
  }
  return "?";
}

// Returns a pointer into faults_, which holds until another fault is added.
const Fault* FaultPlatform::Match(FakeOp op, const std::string& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Fault* fires = nullptr;
  for (Armed& armed : faults_) {
    const Fault& f = armed.fault;
    if (f.op != op || (!f.file.empty() && f.file != file)) continue;
    // Counting goes on after a fault has been found, so each matching fault keeps its own tally
    // and the one added first wins. With nth 2 and and_after, call 1 passes and calls 2, 3 and
    // later ones fail; without it only call 2 does.
    ++armed.seen;
    bool hit = armed.seen == f.nth || (f.and_after && armed.seen > f.nth);
    if (hit && !fires) fires = &f;
  }
  return fires;
}

int FaultPlatform::Fired(int code) {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The hook is taken out under the lock, so it runs once even if two faults fire together, and
    // is called after the lock is released, so it may use this platform itself.
    hook = std::move(on_first_fault_);
    on_first_fault_ = nullptr;
  }
  if (hook) hook();
  return code;
}

void FaultPlatform::Log(FakeOp op, const std::string& file,
                        const std::string& detail) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back(std::string(FakeOpName(op)) + " " + file +
                 (detail.empty() ? "" : " " + detail));
}

int FaultPlatform::Calls(FakeOp op, const std::string& file) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string prefix = std::string(FakeOpName(op)) + " ";
  int n = 0;
  for (const std::string& line : log_) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    if (!file.empty()) {
      std::string rest = line.substr(prefix.size());
      // The name must fill the rest of the line or be followed by a space: "write out 512" counts
      // for "out", but "write out.tmp 512" does not.
      if (rest != file && rest.compare(0, file.size() + 1, file + " ") != 0)
        continue;
    }
    ++n;
  }
  return n;
}

void FaultPlatform::Name(Handle handle, const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (name)
    names_[handle] = name;
  else
    names_.erase(handle);
}

// A handle that was not recorded, or is already closed, goes by "?", so faults on a file name pass
// it by.
std::string FaultPlatform::NameOf(Handle handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = names_.find(handle);
  return it == names_.end() ? std::string("?") : it->second;
}

int FaultPlatform::Open(const char* name, int access, Handle* handle) {
  // Logged before Match, so calls that a fault stops are in the log and in Calls too.
  Log(FakeOp::kOpen, name, std::to_string(access));
  if (const Fault* f = Match(FakeOp::kOpen, name)) return Fired(f->code);
  int status = beneath().Open(name, access, handle);
  if (status == 0) Name(*handle, name);
  return status;
}

int FaultPlatform::Create(const char* name, Handle* handle) {
  Log(FakeOp::kCreate, name, "");
  if (const Fault* f = Match(FakeOp::kCreate, name)) return Fired(f->code);
  int status = beneath().Create(name, handle);
  if (status == 0) Name(*handle, name);
  return status;
}

int FaultPlatform::FailRead(const Fault& f, Handle handle, const uint64_t* position,
                            void* buffer, size_t n, size_t* got) {
  *got = 0;
  if (f.short_to < 0) return Fired(f.code);
  // With short_to 100 and n 512, 100 bytes are asked of the platform beneath. Code 0 then reports
  // those 100 as a short read; another code reports 0 bytes and fails, though a plain Read has
  // already moved the file pointer.
  const size_t k = std::min(static_cast<size_t>(f.short_to), n);
  const int status = position ? beneath().ReadAt(handle, *position, buffer, k, got)
                              : beneath().Read(handle, buffer, k, got);
  // An error from beneath takes precedence over the fault's own code.
  if (status != 0 || f.code == 0) return Fired(status);
  *got = 0;  // the bytes came, but the read fails as a whole
  return Fired(f.code);
}

int FaultPlatform::Read(Handle handle, void* buffer, size_t n, size_t* got) {
  std::string name = NameOf(handle);
  Log(FakeOp::kRead, name, std::to_string(n));
  if (const Fault* f = Match(FakeOp::kRead, name))
    return FailRead(*f, handle, nullptr, buffer, n, got);
  return beneath().Read(handle, buffer, n, got);
}

int FaultPlatform::ReadAt(Handle handle, uint64_t position, void* buffer, size_t n,
                          size_t* got) {
  std::string name = NameOf(handle);
  Log(FakeOp::kRead, name, std::to_string(n) + " at " + std::to_string(position));
  if (const Fault* f = Match(FakeOp::kRead, name))
    return FailRead(*f, handle, &position, buffer, n, got);
  return beneath().ReadAt(handle, position, buffer, n, got);
}

int FaultPlatform::FileSize(Handle handle, uint64_t* size) {
  std::string name = NameOf(handle);
  Log(FakeOp::kSize, name, "");
  if (const Fault* f = Match(FakeOp::kSize, name)) return Fired(f->code);
  return beneath().FileSize(handle, size);
}

int FaultPlatform::OpenStandardInput(Handle* handle, InputKind* kind) {
  Log(FakeOp::kOpen, kStandardInputLogName, "");
  if (const Fault* f = Match(FakeOp::kOpen, kStandardInputLogName)) {
    *kind = InputKind::kClosed;
    return Fired(f->code);
  }
  const int status = beneath().OpenStandardInput(handle, kind);
  if (status == 0) Name(*handle, kStandardInputLogName);
  return status;
}

int FaultPlatform::Write(Handle handle, const void* buffer, size_t n,
                         size_t* written) {
  std::string name = NameOf(handle);
  Log(FakeOp::kWrite, name, std::to_string(n));
  if (const Fault* f = Match(FakeOp::kWrite, name)) {
    if (f->short_to < 0) {
      *written = 0;
      return Fired(f->code);
    }
    const size_t k = std::min(static_cast<size_t>(f->short_to), n);
    // The write is done before Fired runs the hook, so a snapshot taken there includes the short
    // write's bytes. With short_to 3 and n 10, 3 bytes are reported written and the status is that
    // of the platform beneath.
    return Fired(beneath().Write(handle, buffer, k, written));
  }
  return beneath().Write(handle, buffer, n, written);
}

int FaultPlatform::Seek(Handle handle, int32_t offset, int origin,
                        uint32_t* position) {
  std::string name = NameOf(handle);
  Log(FakeOp::kSeek, name,
      std::to_string(offset) + " " + std::to_string(origin));
  if (const Fault* f = Match(FakeOp::kSeek, name)) return Fired(f->code);
  return beneath().Seek(handle, offset, origin, position);
}

int FaultPlatform::Close(Handle handle) {
  std::string name = NameOf(handle);
  Log(FakeOp::kClose, name, "");
  // The name was fetched above for the log and Match. It is dropped before the real close, since
  // afterwards another thread may open a file under the same number, and erasing then would lose
  // the new name.
  Name(handle, nullptr);
  if (const Fault* f = Match(FakeOp::kClose, name)) {
    beneath().Close(handle);  // a failing close still releases the handle
    return Fired(f->code);
  }
  return beneath().Close(handle);
}

int FaultPlatform::Delete(const char* name) {
  Log(FakeOp::kDelete, name, "");
  if (const Fault* f = Match(FakeOp::kDelete, name)) return Fired(f->code);
  return beneath().Delete(name);
}

}  // namespace qh
