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

  bool Find(std::string_view line, size_t from, size_t* begin, size_t* end) const override {
    if (never_ || from > line.size()) return false;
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
    if (at == std::string_view::npos) return false;
    *begin = at;
    *end = at + pattern_.size();
    return true;
  }

 private:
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

  bool Find(std::string_view line, size_t from, size_t* begin, size_t* end) const override {
    return Search(line, from, begin, end, nullptr);
  }
  bool FindWithGroup(std::string_view line, size_t from, size_t* begin, size_t* end,
                     MatchGroup* group) const override {
    return Search(line, from, begin, end, group);
  }

 private:
  bool Search(std::string_view line, size_t from, size_t* begin, size_t* end,
              MatchGroup* group) const {
    if (group != nullptr) *group = MatchGroup{has_group_};
    if (from > line.size()) return false;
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
    if (!Match(plain ? line : text, plain ? from : starts[from], data)) return false;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    auto char_at = [&](PCRE2_SIZE byte) { return plain ? byte : CharAt(starts, byte); };
    *begin = char_at(ovector[0]);
    *end = char_at(ovector[1]);
    if (want_group && ovector[2] != PCRE2_UNSET) {
      group->took_part = true;
      group->begin = char_at(ovector[2]);
      group->end = char_at(ovector[3]);
    }
    return true;
  }

  bool Match(std::string_view text, size_t from, pcre2_match_data* data) const {
    // 0: the offsets did not all fit, but those asked for did.
    return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0,
                       data, nullptr) >= 0;
  }

  static size_t CharAt(const std::vector<size_t>& starts, size_t byte) {
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), byte) -
                               starts.begin()) - 1;
  }

  pcre2_code* code_;
  bool has_group_ = false;
};

}  // namespace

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
