// Hypertext: the words of a line that name a chapter. The browser shows
// them as links and the HTML export links them, by this one rule.
#ifndef QHELP_LINKS_H_
#define QHELP_LINKS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qhelp/help_file.h"

namespace qh {

// A link in a line: characters [begin, end) of the line's bytes (one byte
// is one character in code page 437) name chapter `chapter`.
struct Link {
  size_t begin = 0;
  size_t end = 0;
  size_t chapter = 0;
};

// The chapter names of one file, ready to find links with.
//
// The rule: a word is a run of characters other than blank, tab and the
// line-drawing and control characters. A word links to the first chapter
// whose whole name it is; failing that, the word without the punctuation
// around it (quotes, brackets, and . , ; : ! ? at its end) is tried. Names
// are compared exactly, case included. Empty names, and names of one
// character, never link; nor does a word that is the name of the chapter it
// stands in (its chapter line included), even where an earlier chapter
// bears that name too: it would lead nowhere new, or to a chapter that is
// not the one meant.
class LinkRule {
 public:
  explicit LinkRule(const std::vector<Chapter>& chapters);

  // The links of a line of section `section` (0 for the lines before the
  // first chapter), in order of position.
  std::vector<Link> Find(std::string_view line, size_t section) const;

 private:
  // The chapter that the word names first, or 0. Most words name none: a
  // word that no name of its length begins as is turned away before it is
  // hashed.
  size_t Named(std::string_view word) const;
  // Named's look in the table, for a word that passed its first test.
  size_t Probe(std::string_view word) const;

  // An open-addressing table of the names (an export asks it once or twice
  // for every word of the file): each slot a name's place in names_ and
  // its chapter, or chapter 0 when empty.
  struct Slot {
    uint32_t at = 0;
    uint32_t size = 0;
    uint32_t chapter = 0;
  };
  std::string names_;        // the names, one after another
  std::vector<Slot> slots_;  // a power of two of them, at most half full
  // For each section, the chapter that its own name links to (0: none).
  std::vector<uint32_t> own_;
  // For each first byte, bit n: a name of n bytes begins with it (bit
  // 31: of 31 or more).
  uint32_t lengths_[256] = {};
};

}  // namespace qh

#endif  // QHELP_LINKS_H_
