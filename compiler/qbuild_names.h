// The names of the files qbuild makes from the name of its source.
#ifndef QH_COMPILER_QBUILD_NAMES_H_
#define QH_COMPILER_QBUILD_NAMES_H_

#include <string>
#include <string_view>

namespace qh {

struct QbuildNames {
  std::string scratch;   // StripExt(source) + ".HLC"
  std::string compiled;  // StripExt(source) + ".HLX"
  // True when StripExt cut the name part (before its extension) to 8
  // characters, so that sources of different names can meet in one
  // compiled file.
  bool name_cut = false;
};

QbuildNames QbuildOutputNames(std::string_view source);

}  // namespace qh

#endif  // QH_COMPILER_QBUILD_NAMES_H_
