// The names of the files a run makes, formed from the name it was given.
#ifndef QH_SHARED_STRIP_EXT_H_
#define QH_SHARED_STRIP_EXT_H_

#include <string>
#include <string_view>

namespace qh {

// The most bytes of a name part.
inline constexpr size_t kNameBytes = 8;

// The directory part and the name part of a path, without the extension.
// Backslash, colon and slash separate directories; the directory part is
// kept whole. The name part runs up to its first full stop and is cut to 8
// bytes: "D:\DOCS\MY.OWN.HLX" gives "D:\DOCS\MY", "LONGHELPFILE.HLX"
// gives "LONGHELP", "../help/x.txt" gives "../help/x". A name part that is
// UTF-8 is cut before the character that 8 bytes would split ("日本語ヘルプ.txt"
// gives "日本"), so that it stays UTF-8.
std::string StripExt(std::string_view path);

}  // namespace qh

#endif  // QH_SHARED_STRIP_EXT_H_
