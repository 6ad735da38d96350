#include "qhelp/display.h"

#include "reading/cp437.h"

namespace qh {

char32_t DisplayChar(uint8_t byte) { return Cp437Char(byte); }

std::string DisplayText(std::string_view cp437) { return Cp437ToUtf8(cp437); }

bool TypedToCp437(std::string_view utf8, std::string* cp437) {
  return Utf8ToCp437(utf8, cp437);
}

}  // namespace qh
