#include "browser/chapter_list.h"

#include <string>

#include "qhelp/display.h"
#include "qhelp/lookup.h"
#include "qhelp/search.h"

namespace qh {
namespace {

// A label of an unnamed chapter shows this much of its first line.
constexpr size_t kLabelLength = 40;
// Lines looked at for one: a bare chapter line is often followed by a
// blank line before the text.
constexpr size_t kLabelLines = 3;
// Candidates named in one message.
constexpr size_t kNamesShown = 5;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\0'; }

std::string Trimmed(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && Blank(text[begin])) ++begin;
  while (end > begin && Blank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string Names(const std::vector<Chapter>& chapters, const std::vector<size_t>& numbers) {
  std::string out;
  for (size_t i = 0; i < numbers.size() && i < kNamesShown; ++i) {
    if (i > 0) out += ", ";
    out += DisplayText(chapters[numbers[i] - 1].name);
  }
  if (numbers.size() > kNamesShown) out += ", ...";
  return out;
}

}  // namespace

bool FindTypedChapter(const std::vector<Chapter>& chapters, std::string_view typed,
                      size_t* section, std::string* message) {
  const ChapterLookup found = LookUpChapter(chapters, typed);
  const std::string shown = "\"" + DisplayText(typed) + "\"";
  switch (found.result) {
    case ChapterLookup::Result::kFound:
      *section = found.section;
      return true;
    case ChapterLookup::Result::kAmbiguous:
      *message = shown + " begins " + std::to_string(found.candidates.size()) +
                 " chapter names: " + Names(chapters, found.candidates);
      return false;
    case ChapterLookup::Result::kNotFound:
      *message = "no chapter " + shown;
      if (!found.candidates.empty()) *message += "; nearest: " + Names(chapters, found.candidates);
      return false;
  }
  return false;
}

size_t TopSection(const HelpFile& file) {
  const std::vector<Chapter>& chapters = file.chapters();
  if (chapters.empty()) return 0;
  const Chapter& first = chapters.front();
  const uint64_t preface_end = first.inside ? first.position : file.size();
  const uint64_t records = file.records_at() > 0 ? static_cast<uint64_t>(file.records_at()) : 0;
  return preface_end > records ? 0 : 1;
}

int ChapterList::Build(HelpFile& file) {
  entries_.clear();
  if (TopSection(file) == 0) entries_.push_back({0, "(before the first chapter)", false});
  int failure = 0;
  for (const Chapter& c : file.chapters()) {
    ListEntry entry{c.number, c.name, !c.name.empty()};
    if (!entry.named) {
      size_t seen = 0;
      const int code = file.ReadSection(c.number, 0, [&](const Line& line) {
        entry.label = Trimmed(line.bytes).substr(0, kLabelLength);
        return entry.label.empty() && ++seen < kLabelLines;
      });
      if (code != 0 && failure == 0) failure = code;
    }
    entries_.push_back(std::move(entry));
  }
  return failure;
}

std::vector<size_t> ChapterList::Filter(std::string_view filter) const {
  std::vector<size_t> fits;
  std::string error;
  const auto matcher = filter.empty() ? nullptr : MakeMatcher(filter, {}, &error);
  if (!filter.empty() && !matcher) return fits;
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t begin, end;
    if (!matcher || matcher->Find(entries_[i].label, 0, &begin, &end)) fits.push_back(i);
  }
  return fits;
}

}  // namespace qh
