// Searching the text of a compiled help file. Patterns are matched against
// each line in UTF-8, as display.h shows it, so that a user can type what
// the screen shows: a chapter line without its form feed.
#ifndef QHELP_SEARCH_H_
#define QHELP_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error_codes.h"
#include "qhelp/help_file.h"

namespace qh {

struct MatchOptions {
  enum class Syntax { kFixed, kRegex };
  enum class Case { kSmart, kIgnore, kExact };  // smart: ignore unless the pattern has a capital
  // What a match must span: any part of a line; a whole word (neither
  // preceded nor followed by a letter, a digit or an underscore); the whole
  // line. As grep's -w and -x.
  enum class Whole { kAny, kWord, kLine };
  Syntax syntax = Syntax::kFixed;
  Case letter_case = Case::kSmart;
  Whole whole = Whole::kAny;
};

// The first capturing group of a match.
struct MatchGroup {
  bool exists = false;  // the pattern has a capturing group
  bool took_part = false;  // it matched something, if only an empty text
  size_t begin = 0, end = 0;  // what it matched, in characters of the line
};

// What a Matcher found in a line.
struct MatchResult {
  enum class Kind {
    kNone,   // no match
    kMatch,  // a match: [begin, end), in characters of the line
    // The matcher could not tell: PCRE2 met its match, depth or heap
    // limit, or failed otherwise (error, which MatchErrorText puts in
    // words). The line is neither a match nor no match.
    kError,
  };
  Kind kind = Kind::kNone;
  size_t begin = 0, end = 0;
  int error = 0;

  bool matched() const { return kind == Kind::kMatch; }
  bool failed() const { return kind == Kind::kError; }
};

// A compiled pattern.
class Matcher {
 public:
  virtual ~Matcher() = default;
  // Finds the first match in the line's code page 437 bytes at character
  // `from` or later, in characters of the line (of a chapter line, its form
  // feed included, which no match spans). Safe to call from several
  // threads at once.
  virtual MatchResult Find(std::string_view line, size_t from) const = 0;
  // As Find, and *group tells what the pattern's first capturing group
  // matched (a fixed string has none).
  virtual MatchResult FindWithGroup(std::string_view line, size_t from, MatchGroup* group) const {
    *group = MatchGroup{};
    return Find(line, from);
  }
};

// The matcher of a pattern (UTF-8); nullptr with *error set for a pattern
// that does not compile.
std::unique_ptr<Matcher> MakeMatcher(std::string_view pattern, const MatchOptions& options,
                                     std::string* error);

// What a matcher's error means, in words: "match limit exceeded".
std::string MatchErrorText(int error);

// The lines that a search met and the matcher could not match.
struct MatchTrouble {
  uint64_t lines = 0;  // how many
  int error = 0;       // the first one's error (MatchErrorText)
};

// A place in the file: a line of a section.
struct TextPlace {
  size_t section = 0;
  size_t line = 0;
};

struct SearchHit {
  TextPlace place;
  size_t begin = 0, end = 0;  // the match, in characters of the line
};

enum class Direction { kForward, kBackward };

// Finds the next match after `from` (forward: the first line after it;
// backward: the last line before it), going on through the following (or
// preceding) sections and, when wrap is set, round the end of the file to
// `from` itself. *found tells whether there was one. The sections are read
// in large blocks whose lines are decoded and matched on up to `threads`
// threads (0: one per processor, at most 8), as MatchAll reads them, and
// the reading stops soon after the first block that holds the match: a
// search over the whole file costs about what MatchAll costs, one that
// ends in the next chapter reads little more than the chapters between.
// A line the matcher cannot match is passed over and counted in *trouble,
// among the lines between `from` and the match (or all the lines, when
// there is none); without trouble the search ends at it with
// kErrMatchFailed (platform/error_codes.h). 0 or the system's error code.
int SearchFile(HelpFile& file, const Matcher& matcher, TextPlace from, Direction direction,
               bool wrap, SearchHit* hit, bool* found, unsigned threads = 0,
               MatchTrouble* trouble = nullptr);

// How MatchAll ended, besides its status.
struct MatchAllEnd {
  bool cut_off = false;  // the file ends inside a line record
};

// Called for a line that the matcher could not match, with the matcher's
// error (MatchResult::error); returning false stops the reading.
using MatchErrorVisitor = std::function<bool(const Line& line, int error)>;

// Hands every line of the file that matcher matches to visit, in file
// order and labelled as ReadAll labels them (with its damage), until visit
// returns false. The file is read once, in large blocks; the decoding and
// matching are shared out among up to `threads` threads (0: one per
// processor, at most 8), while visit is only ever called on the calling
// thread. Memory stays within a few blocks per thread, whatever the size
// of the file. *end (may be null) tells how it ended. A line that the
// matcher cannot match goes to on_error, in its place among the matches;
// without on_error the reading ends at it with kErrMatchFailed. 0 or the
// system's error code.
int MatchAll(HelpFile& file, const Matcher& matcher, const LineVisitor& visit,
             unsigned threads = 0, MatchAllEnd* end = nullptr,
             const MatchErrorVisitor& on_error = nullptr);

}  // namespace qh

#endif  // QHELP_SEARCH_H_
