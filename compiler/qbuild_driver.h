// qbuild, the help compiler: a help source in, a compiled help file (".HLX")
// out, through a scratch file (".HLC") of line records.
#ifndef QH_COMPILER_QBUILD_DRIVER_H_
#define QH_COMPILER_QBUILD_DRIVER_H_

#include <string>
#include <vector>

#include "compiler/help_compiler.h"
#include "platform/platform.h"

namespace qh {

// Runs the whole program on the arguments (without the program's name) and
// returns its exit code: 0 after a complete run, 1 after the usage text or
// a reported failure. Files a failed run opened are left to the platform,
// as an ending process leaves them to the system.
int RunQbuild(const std::vector<std::string>& args, Platform& os);

}  // namespace qh

#endif  // QH_COMPILER_QBUILD_DRIVER_H_
