// How a table of chapters shows a chapter without a name: the start of its
// first line that holds text. list, the browser's index and the HTML
// export all show it so.
#ifndef QHELP_EXCERPT_H_
#define QHELP_EXCERPT_H_

#include <cstddef>
#include <string>

#include "qhelp/help_file.h"

namespace qh {

// How far into a chapter its excerpt is looked for, and how long it is.
inline constexpr size_t kExcerptLines = 8;
inline constexpr size_t kExcerptChars = 48;

struct Excerpt {
  // Code page 437: the first line among the section's first kExcerptLines
  // that holds more than blanks, tabs, NULs and the chapter line's form
  // feed, with each run of those made one blank and none at either end,
  // cut to kExcerptChars characters. Empty when no such line was found.
  std::string text;
  bool cut = false;  // the line held more than text
};

// Reads the excerpt of a section. 0 or the system's error code.
int ReadExcerpt(HelpFile& file, size_t section, Excerpt* excerpt);

}  // namespace qh

#endif  // QHELP_EXCERPT_H_
