/*
 * Holds CheckIO's failure path out of line, forwarding to ErrorExit.
 */
#include "decompiler/check_io.h"

#include "shared/error_exit.h"

namespace qh {

int ReportIOError(Platform& os, std::string_view message) { return ErrorExit(os, message); }

}  // namespace qh
