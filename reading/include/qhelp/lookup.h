// Finding a chapter by what a user typed: the one rule that every command,
// the browser and applications share.
#ifndef QHELP_LOOKUP_H_
#define QHELP_LOOKUP_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qhelp/help_file.h"

namespace qh {

struct ChapterLookup {
  enum class Result {
    kFound,      // section is the one meant
    kAmbiguous,  // candidates: the chapters the prefix fits
    kNotFound,   // candidates: the nearest names, best first (may be empty)
  };
  enum class How { kNone, kExact, kCaseless, kPrefix, kNumber };

  Result result = Result::kNotFound;
  How how = How::kNone;
  size_t section = 0;              // kFound: 0 for the lines before the first chapter
  std::vector<size_t> candidates;  // chapter numbers
};

// Looks up typed (UTF-8, or code page 437 bytes) among the chapters, in
// this order: "#N" by number ("#0" the lines before the first chapter); an
// exact name; the same name ignoring case; a unique prefix, exact or
// ignoring case; a bare number N when no chapter has that name. Names are
// compared after cutting typed to 20 characters, as qbuild cuts names; of
// several chapters with one name the first is meant. In a file without
// chapters only "#0" finds something: section 0, every line of the file.
ChapterLookup LookUpChapter(const std::vector<Chapter>& chapters, std::string_view typed);

// What a lookup that found nothing tells the user, in UTF-8 and safe for a
// terminal: "\"S8\" begins 2 chapter names: S8_Start (#2) and S8_Stop (#3);
// type more of the name", or "no chapter \"Twa\"; did you mean Two (#2)?".
std::string LookupProblem(const std::vector<Chapter>& chapters, std::string_view typed,
                          const ChapterLookup& lookup);

}  // namespace qh

#endif  // QHELP_LOOKUP_H_
