// Standard input as a file that can be read anywhere: every command that
// reads a file takes "-" for standard input, and the readers of compiled
// help files move about in them. Standard input is read from descriptor 0
// as it is, never opened again by a name: a regular file through the
// descriptor itself, from where the descriptor stood (as cat reads it: what
// a shell's read took is not part of it); anything else (a pipe, a FIFO, a socket, a terminal,
// a device) cannot move, so what comes through it is read to its end into
// memory once, at the first open, unless the one reader reads it once, in
// order (kAccessOnce).
#ifndef QH_PLATFORM_STANDARD_INPUT_H_
#define QH_PLATFORM_STANDARD_INPUT_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/forwarding_platform.h"
#include "platform/held_file.h"
#include "platform/platform.h"

namespace qh {

// The name that stands for standard input.
inline constexpr char kStandardInputName[] = "-";

// Stands in front of a Platform and serves the name "-" as standard input
// (OpenStandardInput of the platform beneath). Every other name and call
// goes to the platform beneath unchanged. Standard input held in memory
// may be open several times at once, each open with a position of its
// own, and read from several threads.
//
// Open("-") fails with kErrNoStandardInput when descriptor 0 was closed,
// with kErrInputTooLarge past what is held (2 GiB, as far as a move
// reaches), and with kErrInputUsedUp when standard input that cannot move
// was read once already and not held.
class StandardInputPlatform : public ForwardingPlatform {
 public:
  explicit StandardInputPlatform(Platform& beneath) : ForwardingPlatform(beneath) {}
  ~StandardInputPlatform() override;
  StandardInputPlatform(const StandardInputPlatform&) = delete;
  StandardInputPlatform& operator=(const StandardInputPlatform&) = delete;

  int Open(const char* name, int access, Handle* handle) override;
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override;
  int ReadAt(Handle handle, uint64_t position, void* buffer, size_t n, size_t* got) override;
  int FileSize(Handle handle, uint64_t* size) override;
  int Seek(Handle handle, int32_t offset, int origin, uint32_t* position) override;
  int Close(Handle handle) override;
  bool SameFileAsHandle(Handle handle, const char* name) override {
    return !IsHeld(handle) && beneath().SameFileAsHandle(handle, name);
  }

 private:
  bool IsHeld(Handle handle);
  // Where the input begins in its file, for a handle of standard input in
  // a regular file: positions are counted from there. 0 for any other.
  // The lock is held.
  uint64_t BaseOf(Handle handle);
  // Opens standard input for Open, the lock held.
  int OpenInput(int access, Handle* handle);
  // Reads standard input whole through the open handle into held_.
  int Hold(Handle input);

  // What a stream may bring: as much as a move can reach.
  static constexpr uint64_t kMaxHeld = INT32_MAX;

  std::mutex mutex_;
  bool examined_ = false;  // kind_ is known
  InputKind kind_ = InputKind::kClosed;
  bool held_ready_ = false;  // standard input is in held_
  bool used_up_ = false;     // read once through, and not held
  // A regular file: where descriptor 0 stood when it was first examined,
  // and the handles open on it.
  uint64_t base_ = 0;
  std::vector<Handle> in_file_;
  // Each open of the held input is a handle of standard input opened
  // beneath and never read, so that no other file gets its number.
  HeldFile held_;
};

}  // namespace qh

#endif  // QH_PLATFORM_STANDARD_INPUT_H_
