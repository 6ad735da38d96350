#include "decompiler/check_io.h"

#include "shared/error_exit.h"

namespace qh {

int CheckIO(Platform& os, RecordFile& input, std::string_view message) {
  if (input.IOResult() == 0) return 0;
  return ErrorExit(os, message);
}

}  // namespace qh
