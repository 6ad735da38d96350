// A short string: a length byte (0..capacity) and that many bytes, stored
// as the format stores it, the length byte first and the characters right
// behind it. Source lines, packed lines and text lines are all short
// strings; the capacity is part of the type, so that a string can hold no
// more than its user takes (254 characters for a source line, 255 bytes
// for a packed line or a text line).
#ifndef QH_BUFIO_SHORT_STRING_H_
#define QH_BUFIO_SHORT_STRING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace qh {

template <size_t kCapacity>
struct BasicShortString {
  static_assert(kCapacity >= 1 && kCapacity <= 255, "a length byte counts to 255");
  static constexpr size_t capacity = kCapacity;

  uint8_t length = 0;
  uint8_t chars[kCapacity];

  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(chars), length);
  }
  // The length byte and the characters behind it, 1 + length bytes: the
  // string as a file holds it (a line record, for a packed line).
  std::span<const uint8_t> counted() const {
    return {reinterpret_cast<const uint8_t*>(this), 1u + length};
  }
  // Stores text, cut to the capacity.
  void assign(std::string_view text) {
    length = static_cast<uint8_t>(text.size() > kCapacity ? kCapacity : text.size());
    std::memcpy(chars, text.data(), length);
  }
};

// Any text of the format: up to 255 characters.
using ShortString = BasicShortString<255>;

// counted() reads the object's bytes from its first: the characters must
// follow the length byte with nothing between, in an object of exactly
// 1 + capacity bytes.
static_assert(std::is_standard_layout_v<ShortString> && std::is_trivially_copyable_v<ShortString>);
static_assert(offsetof(ShortString, length) == 0 && offsetof(ShortString, chars) == 1);
static_assert(sizeof(ShortString) == 256 && sizeof(BasicShortString<254>) == 255);

}  // namespace qh

#endif  // QH_BUFIO_SHORT_STRING_H_
