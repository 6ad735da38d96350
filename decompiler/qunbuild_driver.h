// qunbuild, the help decompiler: a compiled help file back to a text file,
// one line per line record, each ended by CR LF.
#ifndef QH_DECOMPILER_QUNBUILD_DRIVER_H_
#define QH_DECOMPILER_QUNBUILD_DRIVER_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace qh {

// Runs the whole program on the arguments (without the program's name):
// the compiled help file and, optionally, the output's name (default: the
// input's directory and name with ".HLP"). Returns the exit code: 0 after
// a normal end, 1 after the usage line or an error message.
int RunQunbuild(const std::vector<std::string>& args, Platform& os);

}  // namespace qh

#endif  // QH_DECOMPILER_QUNBUILD_DRIVER_H_
