#ifndef QH_COMPILER_POS_FROM_H_
#define QH_COMPILER_POS_FROM_H_

#include <cstddef>
#include <string_view>

namespace qh {

// Where c first stands in text at or after position start (positions count
// from 1); 0 when it does not, or when start is past the end of text.
inline size_t PosFrom(char c, std::string_view text, size_t start) {
  if (start < 1 || start > text.size()) return 0;
  size_t at = text.find(c, start - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace qh

#endif  // QH_COMPILER_POS_FROM_H_
