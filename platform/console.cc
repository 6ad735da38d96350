/*
 * Small helpers that turn text, numbers and single characters into ConsoleWrite calls, with CR LF
 * as the line end.
 */
#include <cstdio>

#include "platform/platform.h"

namespace qh {

void WriteString(Platform& os, std::string_view text) { os.ConsoleWrite(text); }

void WriteNumber(Platform& os, int64_t value) {
  // The longest value, -9223372036854775808, needs 20 characters and a NUL.
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%lld",
                        static_cast<long long>(value));
  os.ConsoleWrite(std::string_view(digits, static_cast<size_t>(n)));
}

void WriteChar(Platform& os, char c) { os.ConsoleWrite(std::string_view(&c, 1)); }

void WriteLineEnd(Platform& os) { os.ConsoleWrite("\r\n"); }

void WriteLine(Platform& os, std::string_view text) {
  os.ConsoleWrite(text);
  WriteLineEnd(os);
}

}  // namespace qh
