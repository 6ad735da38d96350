#include "shared/strip_ext.h"

namespace qh {

std::string StripExt(std::string_view path) {
  size_t cut = path.find_last_of("\\:/");
  size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  std::string_view directory = path.substr(0, name_start);
  std::string_view name = path.substr(name_start);
  name = name.substr(0, name.find('.'));
  if (name.size() > 8) name = name.substr(0, 8);
  return std::string(directory) + std::string(name);
}

}  // namespace qh
