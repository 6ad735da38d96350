#include "shared/strip_ext.h"

#include "support/utf8.h"

namespace qh {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string StripExt(std::string_view path) {
  size_t cut = path.find_last_of("\\:/");
  size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  std::string_view directory = path.substr(0, name_start);
  std::string_view name = path.substr(name_start);
  name = name.substr(0, name.find('.'));
  if (name.size() > kNameBytes) {
    // Eight bytes of a UTF-8 name may end inside a character: the cut then
    // moves back to its start, so that the name stays UTF-8. Any other name
    // is cut at eight bytes, as DOS cuts it.
    size_t keep = kNameBytes;
    if (IsUtf8(name))
      while (keep > 0 && IsContinuation(name[keep])) --keep;
    name = name.substr(0, keep);
  }
  return std::string(directory) + std::string(name);
}

}  // namespace qh
