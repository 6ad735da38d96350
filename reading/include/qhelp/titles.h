// How chapters are named where they are listed: by the name in the index
// and beside it the title, the rest of the chapter line, which tells apart
// chapters that share a name (a manual's SHELL GRAMMAR and SHELL BUILTIN
// COMMANDS are both named SHELL). list, show, the browser and the exports
// all name chapters so.
#ifndef QHELP_TITLES_H_
#define QHELP_TITLES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qhelp/help_file.h"

namespace qh {

// How long a title is at most, in characters.
inline constexpr size_t kTitleChars = 60;

struct ChapterTitle {
  // Code page 437: what follows the first word of the chapter line (the
  // word that the name is cut from), with each run of blanks, tabs and NULs
  // made one blank and none at either end, cut to kTitleChars characters.
  // Empty when the line holds nothing more, or is no chapter line.
  std::string text;
  bool cut = false;  // the line held more than text
};

// The title that a line gives (a chapter line: see display.h).
ChapterTitle TitleOf(std::string_view line);

// A chapter as a list shows it.
struct ChapterHeading {
  size_t number = 0;
  std::string name;  // code page 437, the index's Title
  ChapterTitle title;
  // For a chapter without a name: the start of its text (see excerpt.h).
  std::string excerpt;
  bool excerpt_cut = false;
};

// Reads the heading of chapter k: its title from its first line record
// (one read of at most 256 bytes) and, when it has no name, its excerpt.
// A chapter whose records lie outside the file has neither. 0 or the
// system's error code.
int ReadHeading(HelpFile& file, size_t chapter, ChapterHeading* heading);

// The headings of every chapter, in index order. 0 or the first error
// code met (the headings after it are read all the same).
int ReadHeadings(HelpFile& file, std::vector<ChapterHeading>* headings);

// UTF-8: the name and the title as the chapter line reads them, "SHELL
// GRAMMAR" ("..." after a title that was cut); for a chapter without a
// name, "(no name)" and the start of its text.
std::string HeadingText(const ChapterHeading& heading);

// When other chapters bear the name of chapter k, the note that says which,
// in UTF-8: "3 chapters are named SHELL: #10 SHELL GRAMMAR, #31 SHELL
// BUILTIN COMMANDS, #32 SHELL; showing #10" (five at most, then "...").
// Empty when the name is its own alone, or empty. 0 or the system's error
// code.
int SharedNameNote(HelpFile& file, size_t chapter, std::string* note);

// The chapters whose heading (HeadingText) begins with typed (UTF-8, case
// ignored), in index order: a chapter found by its title, where its name
// is shared or not known.
std::vector<size_t> ChaptersHeaded(const std::vector<ChapterHeading>& headings,
                                   std::string_view typed);

// A line of the chapter list that the top of a file shows after the lines
// before the first chapter: "Chapters:" (chapter 0), then a line for each
// chapter, "  K  HEADING" with K aligned to the right. Code page 437.
struct MenuLine {
  std::string bytes;
  size_t chapter = 0;  // the chapter that the line names, 0 for none
  size_t begin = 0;    // where its heading begins among bytes
};
std::vector<MenuLine> ChapterMenu(const std::vector<ChapterHeading>& headings);
// The line of one chapter in the list of a file of `chapters` chapters.
MenuLine ChapterMenuLine(const ChapterHeading& heading, size_t chapters);

}  // namespace qh

#endif  // QHELP_TITLES_H_
