/*
 * Turns the chapters of a help file into list entries, filters them, and resolves a typed name to
 * a section. Build and TopSection agree on whether section 0 gets an entry. Filter returns indexes
 * into the entries, which the next Build replaces.
 */
#include "browser/chapter_list.h"

#include <string>

#include "qhelp/display.h"
#include "qhelp/lookup.h"
#include "qhelp/search.h"

namespace qh {

bool FindTypedChapter(const std::vector<Chapter>& chapters, std::string_view typed,
                      size_t* section, std::string* message) {
  const ChapterLookup found = LookUpChapter(chapters, typed);
  if (found.result == ChapterLookup::Result::kFound) {
    *section = found.section;
    return true;
  }
  *message = LookupProblem(chapters, typed, found);
  return false;
}

size_t TopSection(const HelpFile& file) {
  const std::vector<Chapter>& chapters = file.chapters();
  if (chapters.empty()) return 0;
  const Chapter& first = chapters.front();
  const uint64_t preface_end = first.inside ? first.position : file.size();
  // A negative offset becomes 0 before the comparison, since the cast would make it huge. With
  // records at 54, a first chapter at 54 gives section 1, and one at 80 gives section 0.
  const uint64_t records = file.records_at() > 0 ? static_cast<uint64_t>(file.records_at()) : 0;
  return preface_end > records ? 0 : 1;
}

void ChapterList::Build(const HelpFile& file, const std::vector<ChapterHeading>& headings) {
  entries_.clear();
  if (TopSection(file) == 0) entries_.push_back({0, "(before the first chapter)", false, ""});
  for (const ChapterHeading& h : headings) {
    ListEntry entry{h.number, h.name, !h.name.empty(), ""};
    if (entry.named) {
      entry.title = h.title.text + (h.title.cut ? "..." : "");
    } else {
      entry.label = h.excerpt;
    }
    entries_.push_back(std::move(entry));
  }
}

std::vector<size_t> ChapterList::Filter(std::string_view filter) const {
  std::vector<size_t> fits;
  std::string error;
  const auto matcher = filter.empty() ? nullptr : MakeMatcher(filter, {}, &error);
  // A null matcher means "take all" only for an empty filter; one that MakeMatcher turns down fits
  // nothing.
  if (!filter.empty() && !matcher) return fits;
  std::string text;
  for (size_t i = 0; i < entries_.size(); ++i) {
    // The name and the title as the chapter line has them; a fixed string,
    // which never fails to match or not.
    text = entries_[i].label;
    // Joined by a space, so one filter can match across the end of the label and the start of the
    // title.
    if (!entries_[i].title.empty()) text += " " + entries_[i].title;
    if (!matcher || matcher->Find(text, 0).matched()) fits.push_back(i);
  }
  return fits;
}

}  // namespace qh
