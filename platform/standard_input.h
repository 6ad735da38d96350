// Standard input as a file that can be read anywhere: every command that
// reads a file takes "-" for standard input, and the readers of compiled
// help files move about in them. A regular file on standard input is read
// in place; a pipe or a terminal cannot move, so what comes through it is
// read into memory once, at the first open.
#ifndef QH_PLATFORM_STANDARD_INPUT_H_
#define QH_PLATFORM_STANDARD_INPUT_H_

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/forwarding_platform.h"
#include "platform/held_file.h"
#include "platform/platform.h"

namespace qh {

// The name that stands for standard input.
inline constexpr char kStandardInputName[] = "-";

// Stands in front of a Platform and serves the name "-" as standard input,
// which it opens under the name given (the system's "/dev/stdin"). Every
// other name and call goes to the platform beneath unchanged. Standard
// input held in memory may be open several times at once, each open with
// a position of its own, and read from several threads.
class StandardInputPlatform : public ForwardingPlatform {
 public:
  StandardInputPlatform(Platform& beneath, std::string system_name = "/dev/stdin")
      : ForwardingPlatform(beneath), system_name_(std::move(system_name)) {}
  ~StandardInputPlatform() override;
  StandardInputPlatform(const StandardInputPlatform&) = delete;
  StandardInputPlatform& operator=(const StandardInputPlatform&) = delete;

  int Open(const char* name, int access, Handle* handle) override;
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override;
  int Seek(Handle handle, int32_t offset, int origin, uint32_t* position) override;
  int Close(Handle handle) override;
  bool SameFileAsHandle(Handle handle, const char* name) override {
    return !IsHeld(handle) && beneath().SameFileAsHandle(handle, name);
  }

 private:
  bool IsHeld(Handle handle);

  // What a pipe may bring: as much as a move can reach.
  static constexpr uint64_t kMaxHeld = INT32_MAX;

  // Reads standard input whole through the open handle into held_.
  int Hold(Handle input);

  std::string system_name_;
  std::mutex mutex_;
  bool held_ready_ = false;  // standard input is in held_
  // Each open of the held input is a handle of standard input opened
  // beneath and never read, so that no other file gets its number.
  HeldFile held_;
};

}  // namespace qh

#endif  // QH_PLATFORM_STANDARD_INPUT_H_
