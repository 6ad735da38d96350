#include "editing/text_conversion.h"

namespace qh {

bool MakeConversion(bool translit, const std::string* chapter_at, Conversion* conversion,
                    std::string* error) {
  conversion->options.translit = translit;
  if (chapter_at == nullptr) return true;
  const std::string& pattern = *chapter_at;
  std::string why;
  MatchOptions match;
  match.syntax = MatchOptions::Syntax::kRegex;
  match.letter_case = MatchOptions::Case::kExact;
  conversion->chapter_at = MakeMatcher(pattern, match, &why);
  if (!conversion->chapter_at) {
    *error = "--chapter-at '" + pattern + "': " + why;
    return false;
  }
  conversion->options.chapter_at = conversion->chapter_at.get();
  return true;
}

int ConvertedBytes::Next(const uint8_t** data, size_t* size) {
  out_.clear();
  while (out_.empty() && !finished_) {
    const uint8_t* text = nullptr;
    size_t n = 0;
    if (int code = text_.Next(&text, &n)) return code;
    if (n == 0) {
      converter_.Finish(&out_);
      finished_ = true;
    } else {
      converter_.Take(text, n, &out_);
    }
  }
  *data = reinterpret_cast<const uint8_t*>(out_.data());
  *size = out_.size();
  return 0;
}

}  // namespace qh
