/*
 * Turns the options for a text into a checked conversion and runs the text through it.
 * MakeConversion fills a Conversion or says which option is wrong. ConvertedBytes pulls stretches
 * from the text and hands on what the converter makes of them.
 */
#include "editing/text_conversion.h"

#include "editing/text_mapping.h"
#include "qhelp/display.h"
#include "support/utf8.h"

namespace qh {
namespace {

// The code page 437 byte of a text that is one character with a form
// that is no control byte, or -1.
int ReplacementByte(const std::string& text) {
  char32_t c;
  // A second character leaves bytes over, so the length decoded differs from the size.
  if (text.empty() || DecodeUtf8(text, 0, &c) != text.size()) return -1;
  const int byte = TextByte(c);
  // U+263A gives the byte 1 and is refused, like a character with no byte at all.
  return byte >= 0x20 ? byte : -1;
}

}  // namespace

bool MakeConversion(bool translit, const std::string* replace, const std::string* chapter_at,
                    Conversion* conversion, std::string* error) {
  conversion->options.translit = translit;
  if (replace != nullptr) {
    conversion->options.replacement = ReplacementByte(*replace);
    if (conversion->options.replacement < 0) {
      *error = "--replace '" + TerminalSafe(*replace) +
               "': give one character that code page 437 has, no control character";
      return false;
    }
  }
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
  // A bare pointer: the matcher lives only as long as conversion->chapter_at holds it.
  conversion->options.chapter_at = conversion->chapter_at.get();
  return true;
}

int ConvertedBytes::Next(const uint8_t** data, size_t* size) {
  out_.clear();
  // A stretch without a line end may convert to nothing, so read on: size 0 is kept for the end.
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
