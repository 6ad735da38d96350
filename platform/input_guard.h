// An input that is also where the results go ("qhelp text x.HLX 1<>x.HLX",
// or standard input and standard output the one file) would be written
// over while it is read: such an input is refused at its open, before
// anything is read or written.
#ifndef QH_PLATFORM_INPUT_GUARD_H_
#define QH_PLATFORM_INPUT_GUARD_H_

#include "platform/forwarding_platform.h"
#include "platform/platform.h"

namespace qh {

// Stands in front of a Platform; an Open for reading of a file that the
// console writes into (ConsoleIsFile) fails with kErrInputIsOutput, the
// file closed again. Every other call goes to the platform beneath.
class InputGuard : public ForwardingPlatform {
 public:
  explicit InputGuard(Platform& beneath) : ForwardingPlatform(beneath) {}
  int Open(const char* name, int access, Handle* handle) override;
};

}  // namespace qh

#endif  // QH_PLATFORM_INPUT_GUARD_H_
