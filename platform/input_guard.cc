/*
 * Opens first, since ConsoleIsFile needs a handle, and closes that handle again when it refuses an
 * open for reading.
 */
#include "platform/input_guard.h"

#include "platform/error_codes.h"

namespace qh {

int InputGuard::Open(const char* name, int access, Handle* handle) {
  if (int code = beneath().Open(name, access, handle)) return code;
  if ((access & 3) == kAccessRead && beneath().ConsoleIsFile(*handle)) {
    beneath().Close(*handle);
    return kErrInputIsOutput;
  }
  return 0;
}

}  // namespace qh
