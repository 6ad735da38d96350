// The names of the files a run makes, formed from the name it was given.
#ifndef QH_SHARED_STRIP_EXT_H_
#define QH_SHARED_STRIP_EXT_H_

#include <string>
#include <string_view>

namespace qh {

// The directory part and the name part of a path, without the extension.
// Backslash, colon and slash separate directories; the directory part is
// kept whole. The name part runs up to its first full stop and is cut to 8
// characters: "D:\DOCS\MY.OWN.HLX" gives "D:\DOCS\MY", "LONGHELPFILE.HLX"
// gives "LONGHELP", "../help/x.txt" gives "../help/x".
std::string StripExt(std::string_view path);

}  // namespace qh

#endif  // QH_SHARED_STRIP_EXT_H_
