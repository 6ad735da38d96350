// Every error code of the tools and its text, in one place.
//
// A failing call of the platform returns a positive code. Codes below
// kFirstOwnCode are the system's own (errno values on POSIX, all of them
// below 4096); the few failures that the tools find themselves have codes
// from kFirstOwnCode on, so that no text ever names a cause the system did
// not give. No code is ever 0, 241 (the buffered file unit's short-write
// status) or 0xFFFF (its end-of-file status, -1 in 16 bits), and every code
// fits the 16-bit status word.
#ifndef QH_PLATFORM_ERROR_CODES_H_
#define QH_PLATFORM_ERROR_CODES_H_

#include <string>

namespace qh {

// The buffered file unit's status for a write that the system took only in
// part (a full disk). Never the code of a failing call.
inline constexpr int kShortWriteCode = 241;

inline constexpr int kFirstOwnCode = 4096;
// An exact read of a file by name got fewer bytes than it asked for.
inline constexpr int kErrShortRead = kFirstOwnCode + 1;
// An operation on a file by name while none is open.
inline constexpr int kErrNotOpen = kFirstOwnCode + 2;
// A buffered file refused a size outside 21..1000 or a line longer than
// 255 characters.
inline constexpr int kErrBadArgument = kFirstOwnCode + 3;
// Standard input was closed when the program began.
inline constexpr int kErrNoStandardInput = kFirstOwnCode + 4;
// Standard input that cannot move holds more than a program keeps in
// memory.
inline constexpr int kErrInputTooLarge = kFirstOwnCode + 5;
// An input is the file that standard output writes into.
inline constexpr int kErrInputIsOutput = kFirstOwnCode + 6;
// Standard input was read to its end already, by a reader that does not
// keep it.
inline constexpr int kErrInputUsedUp = kFirstOwnCode + 7;
// A search met a line that its pattern could not be matched against (a
// limit of the regular expression library), and nothing took the
// matcher's own error.
inline constexpr int kErrMatchFailed = kFirstOwnCode + 8;

// One line of text for a code: the system's own text for a system code,
// ours for the codes above and for the short-write status.
std::string ErrorText(int code);

}  // namespace qh

#endif  // QH_PLATFORM_ERROR_CODES_H_
