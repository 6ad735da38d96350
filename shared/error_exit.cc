/*
 * Reports a fatal message, flushing the console before the caller exits.
 */
#include "shared/error_exit.h"

namespace qh {

int ErrorExit(Platform& os, std::string_view message) {
  WriteLine(os, message);
  os.ConsoleFlush();
  return kExitFailure;
}

}  // namespace qh
