/*
 * Turns what a reader typed into a chapter number, and words the message when that fails.
 * LookUpChapter tries "#n", the exact name, the name in another case, a bare number and a prefix
 * that fits one name, and returns at the first hit. Otherwise it fills the candidates, either with
 * the names that share the prefix or with the nearest by edit distance. LookupProblem must get the
 * same chapters, because candidates are one-based indexes into them.
 */
#include "qhelp/lookup.h"

#include <algorithm>
#include <string>

#include "qhelp/display.h"
#include "reading/letter_case.h"

namespace qh {
namespace {

constexpr size_t kNameCapacity = 20;
constexpr size_t kSuggestions = 3;

// Nine digits at most keep std::stoul within range even where unsigned long has 32 bits; a longer
// run of digits is looked up as a name.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() <= 9 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Optimal string alignment distance (edits, with swaps of neighbours).
size_t Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b, so row 0 and
  // column 0 count pure insertions and deletions.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // For "idnex" and "index" at i = j = 3 the pairs "dn" and "nd" cross, so the cost is d[1][1]
      // + 1 = 1 and not two replacements.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The chapters that pass the test, one per distinct name (the first).
template <typename Test>
std::vector<size_t> Distinct(const std::vector<Chapter>& chapters, Test test) {
  std::vector<size_t> found;
  std::vector<std::string_view> names;
  for (const Chapter& c : chapters) {
    if (!test(c)) continue;
    // Names are compared with their case, so "Intro" and "intro" both stay.
    if (std::find(names.begin(), names.end(), c.name) != names.end()) continue;
    names.push_back(c.name);
    found.push_back(c.number);
  }
  return found;
}

ChapterLookup Found(size_t section, ChapterLookup::How how) {
  ChapterLookup result;
  result.result = ChapterLookup::Result::kFound;
  result.how = how;
  result.section = section;
  return result;
}

}  // namespace

ChapterLookup LookUpChapter(const std::vector<Chapter>& chapters, std::string_view typed) {
  using How = ChapterLookup::How;
  if (typed.size() > 1 && typed[0] == '#' && AllDigits(typed.substr(1))) {
    const size_t n = std::stoul(std::string(typed.substr(1)));
    // "#0" passes, as section 0 comes before the chapters. A number past the last chapter ends the
    // lookup here, without suggestions.
    if (n <= chapters.size()) return Found(n, How::kNumber);
    return {};
  }
  std::string name;
  if (!TypedToCp437(typed, &name)) name = std::string(typed);
  // Cut after the conversion, so that the limit counts code page 437 characters and not UTF-8
  // bytes.
  if (name.size() > kNameCapacity) name.resize(kNameCapacity);
  if (name.empty()) return {};
  const std::string folded = Folded(name);

  for (const Chapter& c : chapters)
    if (c.name == name) return Found(c.number, How::kExact);
  for (const Chapter& c : chapters)
    if (!c.name.empty() && Folded(c.name) == folded) return Found(c.number, How::kCaseless);

  // A bare number, when no chapter is called that.
  if (AllDigits(typed)) {
    const size_t n = std::stoul(std::string(typed));
    // Unlike "#n", a bare number that is too large goes on to the prefixes.
    if (n <= chapters.size()) return Found(n, How::kNumber);
  }

  const auto exact_prefix = Distinct(chapters, [&](const Chapter& c) {
    return c.name.size() > name.size() && c.name.compare(0, name.size(), name) == 0;
  });
  // The prefix in the typed case goes first: "in" finds "intro" alone, though "Intro" and "Index"
  // fit without case.
  if (exact_prefix.size() == 1) return Found(exact_prefix[0], How::kPrefix);
  const auto caseless_prefix = Distinct(chapters, [&](const Chapter& c) {
    return c.name.size() > name.size() && Folded(c.name).compare(0, folded.size(), folded) == 0;
  });
  if (caseless_prefix.size() == 1) return Found(caseless_prefix[0], How::kPrefix);

  ChapterLookup result;
  if (caseless_prefix.size() > 1) {
    result.result = ChapterLookup::Result::kAmbiguous;
    result.candidates = exact_prefix.size() > 1 ? exact_prefix : caseless_prefix;
    return result;
  }
  // The nearest names: one edit away for a short name, else two or a third
  // of its length.
  const size_t limit = folded.size() <= 3 ? 1 : std::max<size_t>(2, folded.size() / 3);
  // "Twelf" has five letters, so its limit is max(2, 5 / 3) = 2, and "Twelve", two edits away,
  // still gets in.
  std::vector<std::pair<size_t, size_t>> near;  // (distance, chapter)
  for (size_t k : Distinct(chapters, [](const Chapter& c) { return !c.name.empty(); })) {
    const size_t d = Distance(folded, Folded(chapters[k - 1].name));
    if (d <= limit) near.push_back({d, k});
  }
  // A stable sort keeps chapters at equal distance in file order, which settles who is among the
  // first three.
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < near.size() && i < kSuggestions; ++i)
    result.candidates.push_back(near[i].second);
  return result;
}

namespace {

// The chapters named for a message: "Two (#2)", at most kNamed of them.
constexpr size_t kNamed = 5;

std::string Named(const std::vector<Chapter>& chapters, const std::vector<size_t>& numbers,
                  const char* last_joint) {
  std::string text;
  const size_t shown = std::min(numbers.size(), kNamed);
  for (size_t i = 0; i < shown; ++i) {
    // The last joint appears only when the list is complete; a shortened one keeps its commas and
    // ends in ", ...".
    if (i > 0) text += i + 1 == shown && shown == numbers.size() ? last_joint : ", ";
    const Chapter& c = chapters[numbers[i] - 1];
    text += DisplayText(c.name) + " (#" + std::to_string(c.number) + ")";
  }
  if (shown < numbers.size()) text += ", ...";
  return text;
}

}  // namespace

std::string LookupProblem(const std::vector<Chapter>& chapters, std::string_view typed,
                          const ChapterLookup& lookup) {
  const std::string quoted = "\"" + TerminalSafe(typed) + "\"";
  if (lookup.result == ChapterLookup::Result::kAmbiguous)
    return quoted + " begins " + std::to_string(lookup.candidates.size()) +
           " chapter names: " + Named(chapters, lookup.candidates, " and ") +
           "; type more of the name";
  std::string text = "no chapter " + quoted;
  if (!lookup.candidates.empty())
    text += "; did you mean " + Named(chapters, lookup.candidates, " or ") + "?";
  return text;
}

}  // namespace qh
