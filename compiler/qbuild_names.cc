#include "compiler/qbuild_names.h"

#include "shared/strip_ext.h"

namespace qh {

QbuildNames QbuildOutputNames(std::string_view source) {
  QbuildNames names;
  const std::string stem = StripExt(source);
  names.scratch = stem + ".HLC";
  names.compiled = stem + ".HLX";
  // Whole, the stem is the source up to its extension or its end.
  const bool whole = source.substr(0, stem.size()) == stem &&
                     (stem.size() == source.size() || source[stem.size()] == '.');
  names.name_cut = !whole;
  return names;
}

}  // namespace qh
