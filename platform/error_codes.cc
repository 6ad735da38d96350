/*
 * Turns a status code into one line of text: the short-write status and the tools' own codes from
 * the switch, the rest by number or from strerror.
 */
#include "platform/error_codes.h"

#include <cstring>

namespace qh {

std::string ErrorText(int code) {
  switch (code) {
    // 241 lies below kFirstOwnCode, so without this case it would fall through to strerror.
    case kShortWriteCode: return "the system wrote fewer bytes than asked (the disk is full)";
    case kErrShortRead: return "the file ends before the bytes asked for";
    case kErrNotOpen: return "no file is open";
    case kErrBadArgument: return "a buffer size or line length out of range";
    case kErrNoStandardInput: return "standard input is closed";
    case kErrInputTooLarge:
      return "standard input holds more than 2 GiB, more than is kept in memory; give it as a "
             "file";
    case kErrInputIsOutput: return "it is standard output as well, which would write over it";
    case kErrInputUsedUp: return "standard input was read to its end already";
    case kErrMatchFailed: return "the pattern is too complex for a line of the file";
  }
  // 4105, for example, gives "error 4105".
  if (code >= kFirstOwnCode) return "error " + std::to_string(code);
  return std::strerror(code);
}

}  // namespace qh
