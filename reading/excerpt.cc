/*
 * Gives a section's first line that is not blank as its excerpt, with each run of blanks made one
 * space.
 */
#include "qhelp/excerpt.h"

namespace qh {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\0'; }

}  // namespace

int ReadExcerpt(HelpFile& file, size_t section, Excerpt* excerpt) {
  *excerpt = Excerpt{};
  return file.ReadSectionLines(section, 0, kExcerptLines, [excerpt](const Line& line) {
    std::string words;
    // "\f  One\t two " becomes "One two": leading blanks add nothing, and the loop behind this one
    // drops the trailing space.
    for (char c : line.bytes) {
      if (!Blank(c)) {
        words += c;
      } else if (!words.empty() && words.back() != ' ') {
        words += ' ';
      }
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    if (words.empty()) return line.number + 1 < kExcerptLines;
    excerpt->cut = words.size() > kExcerptChars;
    if (excerpt->cut) words.resize(kExcerptChars);
    excerpt->text = std::move(words);
    return false;
  });
}

}  // namespace qh
