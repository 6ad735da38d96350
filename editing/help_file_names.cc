#include "editing/help_file_names.h"

namespace qh {

std::string ReplaceExtension(const std::string& name, const std::string& extension) {
  const size_t slash = name.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.rfind('.');
  // A full stop that starts the name part (".profile") begins no extension.
  const bool has_extension = dot != std::string::npos && dot > base;
  return name.substr(0, has_extension ? dot : name.size()) + extension;
}

std::string DefaultCompiledName(const std::string& source) {
  return ReplaceExtension(source, ".HLX");
}

}  // namespace qh
