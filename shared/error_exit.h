// The end of a run that failed.
#ifndef QH_SHARED_ERROR_EXIT_H_
#define QH_SHARED_ERROR_EXIT_H_

#include <string_view>

#include "platform/platform.h"

namespace qh {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;

// Writes the message and a line end to the console and gives the exit code
// 1, which the driver returns at once: no file is flushed, closed or
// deleted, so what was written so far stays as it is.
int ErrorExit(Platform& os, std::string_view message);

}  // namespace qh

#endif  // QH_SHARED_ERROR_EXIT_H_
