/*
 * Turns the chapters of a help file into headings and formats those as display text, a note on
 * shared names, menu lines and a lookup by typed text. ReadHeading does the reading for one
 * chapter, and both ReadHeadings and SharedNameNote go through it. The lookup and the menu work on
 * headings already read and don't touch the file. HeadingBytes alone lays out a heading, so what a
 * reader types is compared with the same text the menu shows.
 */
#include "qhelp/titles.h"

#include "qhelp/display.h"
#include "qhelp/excerpt.h"
#include "qhelp/search.h"

namespace qh {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

// Five chapters are enough to tell the reader where to look, and a note of
// a few dozen would bury the text it comes with.
constexpr size_t kNamedInNote = 5;
constexpr size_t kNoteTitleChars = 32;

// The heading in code page 437.
std::string HeadingBytes(const ChapterHeading& h) {
  // A chapter without a name shows its excerpt and never its title, even if one was read.
  if (h.name.empty())
    return h.excerpt.empty() ? "(no name)"
                             : "(no name) " + h.excerpt + (h.excerpt_cut ? "..." : "");
  std::string text = h.name;
  if (!h.title.text.empty()) text += " " + h.title.text + (h.title.cut ? "..." : "");
  return text;
}

}  // namespace

// Runs of blanks become one space and those at either end are dropped: "\fIntro  Getting\tstarted
// " gives "Getting started". A line with no space after the name gives an empty title.
ChapterTitle TitleOf(std::string_view line) {
  ChapterTitle title;
  if (!IsChapterLine(line)) return title;
  // Only a blank ends the name's word, as qbuild cuts names.
  const size_t blank = line.find(' ', 1);
  if (blank == std::string_view::npos) return title;
  std::string& text = title.text;
  for (char c : line.substr(blank)) {
    if (!Blank(c)) {
      // Tested only on a character that isn't blank, so blanks after a title of full length don't
      // mark it as cut.
      if (text.size() >= kTitleChars) {
        title.cut = true;
        break;
      }
      text += c;
    } else if (!text.empty() && text.back() != ' ') {
      text += ' ';
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return title;
}

// Chapters count from 1; a number out of range leaves an empty heading and returns 0, not an
// error.
int ReadHeading(HelpFile& file, size_t chapter, ChapterHeading* heading) {
  *heading = ChapterHeading{};
  if (chapter == 0 || chapter > file.chapters().size()) return 0;
  const Chapter& c = file.chapters()[chapter - 1];
  heading->number = c.number;
  heading->name = c.name;
  if (!c.inside) return 0;
  const int code = file.ReadSectionLines(chapter, 0, 1, [heading](const Line& line) {
    heading->title = TitleOf(line.bytes);
    // One line is enough, so the visitor stops the reading.
    return false;
  });
  if (code != 0 || !c.name.empty()) return code;
  Excerpt excerpt;
  const int excerpt_code = ReadExcerpt(file, chapter, &excerpt);
  heading->excerpt = std::move(excerpt.text);
  heading->excerpt_cut = excerpt.cut;
  return excerpt_code;
}

// Goes on after a failure, so there is a heading for every chapter, and returns the first error
// code.
int ReadHeadings(HelpFile& file, std::vector<ChapterHeading>* headings) {
  headings->clear();
  int failure = 0;
  for (const Chapter& c : file.chapters()) {
    headings->emplace_back();
    const int code = ReadHeading(file, c.number, &headings->back());
    if (code != 0 && failure == 0) failure = code;
  }
  return failure;
}

std::string HeadingText(const ChapterHeading& heading) {
  return DisplayText(HeadingBytes(heading));
}

// The note stays empty unless two chapters or more share the name, and also when a read fails,
// since the text is built apart. A full one reads "2 chapters are named Box: #3 Box first, #7 Box
// second; showing #7".
int SharedNameNote(HelpFile& file, size_t chapter, std::string* note) {
  note->clear();
  const std::vector<Chapter>& chapters = file.chapters();
  if (chapter == 0 || chapter > chapters.size() || chapters[chapter - 1].name.empty()) return 0;
  const std::string& name = chapters[chapter - 1].name;
  std::vector<size_t> alike;
  for (const Chapter& c : chapters)
    if (c.name == name) alike.push_back(c.number);
  if (alike.size() < 2) return 0;
  std::string text = std::to_string(alike.size()) + " chapters are named " + DisplayText(name) +
                     ":";
  for (size_t i = 0; i < alike.size() && i < kNamedInNote; ++i) {
    ChapterHeading heading;
    if (int code = ReadHeading(file, alike[i], &heading)) return code;
    if (heading.title.text.size() > kNoteTitleChars) {
      heading.title.text.resize(kNoteTitleChars);
      heading.title.cut = true;
    }
    text += (i == 0 ? " #" : ", #") + std::to_string(alike[i]) + " " + HeadingText(heading);
  }
  if (alike.size() > kNamedInNote) text += ", ...";
  *note = text + "; showing #" + std::to_string(chapter);
  return 0;
}

std::vector<size_t> ChaptersHeaded(const std::vector<ChapterHeading>& headings,
                                   std::string_view typed) {
  std::vector<size_t> found;
  MatchOptions options;
  options.letter_case = MatchOptions::Case::kIgnore;
  std::string error;
  const std::unique_ptr<Matcher> matcher = MakeMatcher(typed, options, &error);
  if (typed.empty() || matcher == nullptr) return found;
  // A fixed string, which never fails to match or not.
  for (const ChapterHeading& h : headings) {
    const MatchResult m = matcher->Find(HeadingBytes(h), 0);
    // Only a match at the very start counts, so typed text selects headings by prefix, whatever
    // its case.
    if (m.matched() && m.begin == 0) found.push_back(h.number);
  }
  return found;
}

// Right-aligns the number to the width of the chapter count: 7 of 120 gets four spaces, and the
// heading begins at byte 7.
MenuLine ChapterMenuLine(const ChapterHeading& heading, size_t chapters) {
  const size_t digits = std::to_string(chapters).size();
  const std::string number = std::to_string(heading.number);
  MenuLine line;
  line.bytes = std::string(2 + (digits > number.size() ? digits - number.size() : 0), ' ') +
               number + "  ";
  line.begin = line.bytes.size();
  line.bytes += HeadingBytes(heading);
  line.chapter = heading.number;
  return line;
}

std::vector<MenuLine> ChapterMenu(const std::vector<ChapterHeading>& headings) {
  std::vector<MenuLine> menu;
  menu.push_back({"Chapters:", 0, 0});
  for (const ChapterHeading& h : headings) menu.push_back(ChapterMenuLine(h, headings.size()));
  return menu;
}

}  // namespace qh
