#include "qhelp/search.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "qhelp/display.h"
#include "reading/letter_case.h"

namespace qh {
namespace {

bool IgnoresCase(std::string_view cp437_pattern, const MatchOptions& options) {
  if (options.letter_case != MatchOptions::Case::kSmart)
    return options.letter_case == MatchOptions::Case::kIgnore;
  for (char c : cp437_pattern)
    if (IsUpper(static_cast<uint8_t>(c))) return false;
  return true;
}

// Matches the line as it is shown: a chapter line without its form feed,
// so that ^ and whole lines and words hold for the text the reader sees.
template <typename Find>
MatchResult FindShown(std::string_view line, size_t from, Find find) {
  const size_t skip = ShownFrom(line);
  MatchResult result = find(line.substr(skip), from > skip ? from - skip : 0);
  if (result.matched()) {
    result.begin += skip;
    result.end += skip;
  }
  return result;
}

// A fixed string, matched on the code page 437 bytes.
class FixedMatcher : public Matcher {
 public:
  FixedMatcher(std::string pattern, bool ignore_case, bool never)
      : pattern_(ignore_case ? Folded(pattern) : std::move(pattern)),
        ignore_case_(ignore_case), never_(never) {}

  MatchResult Find(std::string_view line, size_t from) const override {
    return FindShown(line, from,
                     [this](std::string_view shown, size_t at) { return FindIn(shown, at); });
  }

 private:
  MatchResult FindIn(std::string_view line, size_t from) const {
    MatchResult result;
    if (never_ || from > line.size()) return result;
    size_t at;
    if (ignore_case_) {
      // A line of the file holds at most 255 characters: fold it on the
      // stack.
      char folded[256];
      if (line.size() > sizeof folded) {
        at = Folded(line).find(pattern_, from);
      } else {
        for (size_t i = 0; i < line.size(); ++i)
          folded[i] = static_cast<char>(FoldCase(static_cast<uint8_t>(line[i])));
        at = std::string_view(folded, line.size()).find(pattern_, from);
      }
    } else {
      at = line.find(pattern_, from);
    }
    if (at == std::string_view::npos) return result;
    result.kind = MatchResult::Kind::kMatch;
    result.begin = at;
    result.end = at + pattern_.size();
    return result;
  }

  std::string pattern_;
  bool ignore_case_;
  bool never_;  // the pattern holds a character no help text can hold
};

// The match data of the calling thread, for the whole match alone and
// for it with the first group: one block of each serves every pattern.
pcre2_match_data* ThreadMatchData(bool with_group) {
  struct Held {
    pcre2_match_data* whole = pcre2_match_data_create(1, nullptr);
    pcre2_match_data* grouped = pcre2_match_data_create(2, nullptr);
    ~Held() {
      pcre2_match_data_free(whole);
      pcre2_match_data_free(grouped);
    }
  };
  thread_local Held held;
  return with_group ? held.grouped : held.whole;
}

// True when every byte of the line is the same character in UTF-8.
bool PlainAscii(std::string_view line) {
  for (char c : line) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x80 || (byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

// A regular expression (PCRE2, UTF mode), matched on the line in UTF-8.
class RegexMatcher : public Matcher {
 public:
  explicit RegexMatcher(pcre2_code* code) : code_(code) {
    uint32_t groups = 0;
    has_group_ = pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &groups) == 0 && groups > 0;
  }
  ~RegexMatcher() override { pcre2_code_free(code_); }

  MatchResult Find(std::string_view line, size_t from) const override {
    return FindShown(line, from, [this](std::string_view shown, size_t at) {
      return Search(shown, at, nullptr);
    });
  }
  MatchResult FindWithGroup(std::string_view line, size_t from, MatchGroup* group) const override {
    const size_t skip = ShownFrom(line);
    MatchResult result = FindShown(line, from, [this, group](std::string_view shown, size_t at) {
      return Search(shown, at, group);
    });
    if (result.matched() && group->took_part) {
      group->begin += skip;
      group->end += skip;
    }
    return result;
  }

 private:
  MatchResult Search(std::string_view line, size_t from, MatchGroup* group) const {
    MatchResult result;
    if (group != nullptr) *group = MatchGroup{has_group_};
    if (from > line.size()) return result;
    const bool want_group = group != nullptr && has_group_;
    pcre2_match_data* data = ThreadMatchData(want_group);
    // Each character's UTF-8 starts at starts[k]; most lines of a help
    // text are plain ASCII, where bytes and characters are one.
    std::string text;
    std::vector<size_t> starts;
    const bool plain = PlainAscii(line);
    if (!plain) {
      starts.reserve(line.size() + 1);
      for (char c : line) {
        starts.push_back(text.size());
        text += DisplayText(std::string_view(&c, 1));
      }
      starts.push_back(text.size());
    }
    if (!Match(plain ? line : text, plain ? from : starts[from], data, &result)) return result;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    auto char_at = [&](PCRE2_SIZE byte) { return plain ? byte : CharAt(starts, byte); };
    result.begin = char_at(ovector[0]);
    result.end = char_at(ovector[1]);
    if (want_group && ovector[2] != PCRE2_UNSET) {
      group->took_part = true;
      group->begin = char_at(ovector[2]);
      group->end = char_at(ovector[3]);
    }
    return result;
  }

  // True for a match; otherwise *result tells no match from an error.
  bool Match(std::string_view text, size_t from, pcre2_match_data* data,
             MatchResult* result) const {
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               from, 0, data, nullptr);
    // 0: the offsets did not all fit, but those asked for did.
    if (rc >= 0) {
      result->kind = MatchResult::Kind::kMatch;
      return true;
    }
    // Anything but "no match" (a limit met, a bad subject) tells nothing
    // about the line.
    if (rc != PCRE2_ERROR_NOMATCH) {
      result->kind = MatchResult::Kind::kError;
      result->error = rc;
    }
    return false;
  }

  static size_t CharAt(const std::vector<size_t>& starts, size_t byte) {
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), byte) -
                               starts.begin()) - 1;
  }

  pcre2_code* code_;
  bool has_group_ = false;
};

}  // namespace

namespace {

// A fixed string as a regular expression that matches just it: a
// backslash before every ASCII character that is not a letter or a digit
// makes it literal.
std::string Literal(std::string_view text) {
  std::string regex;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80 && !std::isalnum(byte)) regex += '\\';
    regex += c;
  }
  return regex;
}

// A match that must be a whole word or line, as grep -P makes one; *lead
// tells how much stands before the regular expression.
std::string Bounded(const std::string& regex, MatchOptions::Whole whole, size_t* lead) {
  const char* before = "";
  const char* after = "";
  if (whole == MatchOptions::Whole::kWord) before = "(?<!\\w)(?:", after = ")(?!\\w)";
  if (whole == MatchOptions::Whole::kLine) before = "^(?:", after = ")$";
  *lead = std::string_view(before).size();
  return before + regex + after;
}

}  // namespace

std::string MatchErrorText(int error) {
  PCRE2_UCHAR message[256];
  if (pcre2_get_error_message(error, message, sizeof message) < 0)
    return "error " + std::to_string(error) + " of the regular expression library";
  return reinterpret_cast<const char*>(message);
}

std::unique_ptr<Matcher> MakeMatcher(std::string_view pattern, const MatchOptions& options,
                                     std::string* error) {
  std::string cp437;
  const bool convertible = TypedToCp437(pattern, &cp437);
  const bool fixed = options.syntax == MatchOptions::Syntax::kFixed;
  if (fixed && options.whole == MatchOptions::Whole::kAny) {
    if (!convertible) cp437.clear();
    return std::make_unique<FixedMatcher>(cp437, IgnoresCase(cp437, options), !convertible);
  }
  uint32_t flags = PCRE2_UTF | PCRE2_UCP;
  if (IgnoresCase(convertible ? cp437 : std::string(pattern), options)) flags |= PCRE2_CASELESS;
  // A fixed string that must be a whole word or line is the regular
  // expression of itself, bounded.
  size_t lead = 0;
  const std::string regex =
      Bounded(fixed ? Literal(pattern) : std::string(pattern), options.whole, &lead);
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(regex.data()),
                                       regex.size(), flags, &code, &offset, nullptr);
  if (compiled == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(code, message, sizeof message);
    // The offset in the pattern as typed.
    offset = offset > lead ? std::min<PCRE2_SIZE>(offset - lead, pattern.size()) : 0;
    *error = std::string(reinterpret_cast<const char*>(message)) + " at offset " +
             std::to_string(offset);
    return nullptr;
  }
  return std::make_unique<RegexMatcher>(compiled);
}

}  // namespace qh
