// The list of chapters that the browser's index shows and filters: every
// chapter by its name and title, a chapter without a name by the start of
// its first line, and the lines before the first chapter when there are
// any.
#ifndef QH_BROWSER_CHAPTER_LIST_H_
#define QH_BROWSER_CHAPTER_LIST_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qhelp/help_file.h"
#include "qhelp/titles.h"

namespace qh {

// The section that the top of a file is: 0 when there are lines before the
// first chapter (or no chapters at all), else chapter 1.
size_t TopSection(const HelpFile& file);

// The section that typed names among chapters, by the rules of
// LookUpChapter: true with *section set, or false with *message saying, in
// words for the user, that it fits several names or none (with the
// nearest).
bool FindTypedChapter(const std::vector<Chapter>& chapters, std::string_view typed,
                      size_t* section, std::string* message);

struct ListEntry {
  size_t section = 0;
  std::string label;   // code page 437: the name, or the start of the first line
  bool named = false;  // label is the chapter's name
  std::string title;   // code page 437: the rest of its chapter line, "..." if cut
};

class ChapterList {
 public:
  // The entries of file in index order, from the headings of its chapters
  // (ReadHeadings).
  void Build(const HelpFile& file, const std::vector<ChapterHeading>& headings);

  const std::vector<ListEntry>& entries() const { return entries_; }

  // The places in entries() whose label and title hold the filter (UTF-8;
  // case ignored unless it has a capital), all for an empty one.
  std::vector<size_t> Filter(std::string_view filter) const;

 private:
  std::vector<ListEntry> entries_;
};

}  // namespace qh

#endif  // QH_BROWSER_CHAPTER_LIST_H_
