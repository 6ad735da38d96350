#include "qhelp/search.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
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

// A fixed string, matched on the code page 437 bytes.
class FixedMatcher : public Matcher {
 public:
  FixedMatcher(std::string pattern, bool ignore_case, bool never)
      : pattern_(ignore_case ? Folded(pattern) : std::move(pattern)),
        ignore_case_(ignore_case), never_(never) {}

  MatchResult Find(std::string_view line, size_t from) const override {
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

 private:
  std::string pattern_;
  bool ignore_case_;
  bool never_;  // the pattern holds a character no help text can hold
};

// The match data of the calling thread: one pair of offsets is all a
// search asks for, so one block serves every pattern.
pcre2_match_data* ThreadMatchData() {
  struct Held {
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    ~Held() { pcre2_match_data_free(data); }
  };
  thread_local Held held;
  return held.data;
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
  explicit RegexMatcher(pcre2_code* code) : code_(code) {}
  ~RegexMatcher() override { pcre2_code_free(code_); }

  MatchResult Find(std::string_view line, size_t from) const override {
    MatchResult result;
    if (from > line.size()) return result;
    pcre2_match_data* data = ThreadMatchData();
    if (PlainAscii(line)) {
      // Most lines of a help text: bytes and characters are one.
      if (!Match(line, from, data, &result)) return result;
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
      result.begin = ovector[0];
      result.end = ovector[1];
      return result;
    }
    // Each character's UTF-8 starts at starts[k].
    std::string text;
    std::vector<size_t> starts;
    starts.reserve(line.size() + 1);
    for (char c : line) {
      starts.push_back(text.size());
      text += DisplayText(std::string_view(&c, 1));
    }
    starts.push_back(text.size());
    if (!Match(text, starts[from], data, &result)) return result;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    result.begin = CharAt(starts, ovector[0]);
    result.end = CharAt(starts, ovector[1]);
    return result;
  }

 private:
  // True for a match; otherwise *result tells no match from an error.
  bool Match(std::string_view text, size_t from, pcre2_match_data* data,
             MatchResult* result) const {
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               from, 0, data, nullptr);
    // 0: the offsets did not all fit, but the whole match's did.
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
};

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
  if (options.syntax == MatchOptions::Syntax::kFixed) {
    if (!convertible) cp437.clear();
    return std::make_unique<FixedMatcher>(cp437, IgnoresCase(cp437, options), !convertible);
  }
  uint32_t flags = PCRE2_UTF | PCRE2_UCP;
  if (IgnoresCase(convertible ? cp437 : std::string(pattern), options)) flags |= PCRE2_CASELESS;
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                       pattern.size(), flags, &code, &offset, nullptr);
  if (compiled == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(code, message, sizeof message);
    *error = std::string(reinterpret_cast<const char*>(message)) + " at offset " +
             std::to_string(offset);
    return nullptr;
  }
  return std::make_unique<RegexMatcher>(compiled);
}

}  // namespace qh
