// The C library's own code page 437, the yardstick of the tables that turn
// help text into UTF-8.
#ifndef QH_TESTS_ICONV_CP437_H_
#define QH_TESTS_ICONV_CP437_H_

#include <cstdint>
#include <optional>
#include <string>

namespace qh::test {

// The UTF-8 that iconv gives for the byte in code page 437; nullopt when
// the C library has no CP437 (or cannot convert the byte).
std::optional<std::string> IconvCp437(uint8_t byte);

}  // namespace qh::test

#endif  // QH_TESTS_ICONV_CP437_H_
