#include "platform/error_codes.h"

#include <cstring>

namespace qh {

std::string ErrorText(int code) {
  switch (code) {
    case kShortWriteCode: return "the system wrote fewer bytes than asked (the disk is full)";
    case kErrShortRead: return "the file ends before the bytes asked for";
    case kErrNotOpen: return "no file is open";
    case kErrBadArgument: return "a buffer size or line length out of range";
  }
  if (code >= kFirstOwnCode) return "error " + std::to_string(code);
  return std::strerror(code);
}

}  // namespace qh
