// Which help sources qhelp build compiles as qbuild does, as the tests
// judge it: the DOS help sources.
#ifndef QH_TESTS_SOURCE_KINDS_H_
#define QH_TESTS_SOURCE_KINDS_H_

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "support/utf8.h"

namespace qh::test {

// CR LF line ends (no bare LF), and not UTF-8 with characters outside
// ASCII.
inline bool IsDosHelpSource(std::string_view source) {
  for (size_t at = 0; (at = source.find('\n', at)) != std::string_view::npos; ++at)
    if (at == 0 || source[at - 1] != '\r') return false;
  const bool high = std::any_of(source.begin(), source.end(),
                                [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  return !(high && IsUtf8(source));
}

}  // namespace qh::test

#endif  // QH_TESTS_SOURCE_KINDS_H_
