// A number of things in words, singular or plural as the number wants.
#ifndef QH_SUPPORT_COUNTED_H_
#define QH_SUPPORT_COUNTED_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qh {

// "1 chapter", "2 chapters", "0 chapters": thing is the singular, and the
// plural adds an s.
inline std::string Counted(uint64_t n, std::string_view thing) {
  return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

}  // namespace qh

#endif  // QH_SUPPORT_COUNTED_H_
