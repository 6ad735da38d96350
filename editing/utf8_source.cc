#include "editing/utf8_source.h"

#include <cstdio>
#include <cstring>

#include "compiler/line_packer.h"
#include "editing/text_mapping.h"
#include "editing/translit.h"
#include "support/utf8.h"

namespace qh {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr char kFormFeed = 12;

// True for a run of ASCII without CR: it converts to itself.
bool PlainAscii(const uint8_t* p, size_t n) {
  uint8_t any_high = 0;
  for (size_t i = 0; i < n; ++i) any_high |= p[i];
  return any_high < 0x80 && std::memchr(p, kCR, n) == nullptr;
}

std::string Hex(char32_t c, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(c));
  return text;
}

}  // namespace

std::string CharacterLabel(char32_t c) {
  std::string label = "U+" + Hex(c, 4);
  const Transliteration* t = FindTransliteration(c);
  if (t != nullptr && !t->name.empty()) label += " " + std::string(t->name);
  return label;
}

void Utf8ToHelpSource::Error(uint64_t column, const std::string& message) {
  ++errors_;
  report_.Error(line_number_, column, message);
}

void Utf8ToHelpSource::Take(const uint8_t* data, size_t n, std::string* out) {
  const uint8_t* end = data + n;
  while (data < end && !matcher_failed_) {
    const auto* lf = static_cast<const uint8_t*>(std::memchr(data, kLF, end - data));
    if (lf == nullptr) {
      pending_.append(reinterpret_cast<const char*>(data), end - data);
      return;
    }
    if (pending_.empty()) {
      Line(data, lf - data, out);
    } else {
      pending_.append(reinterpret_cast<const char*>(data), lf - data);
      Line(reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size(), out);
      pending_.clear();
    }
    data = lf + 1;
  }
}

void Utf8ToHelpSource::Finish(std::string* out) {
  if (pending_.empty() || matcher_failed_) return;
  Line(reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size(), out);
  pending_.clear();
}

void Utf8ToHelpSource::Line(const uint8_t* p, size_t n, std::string* out) {
  ++line_number_;
  if (n > 0 && p[n - 1] == kCR) --n;  // CR LF, or a CR that ends the text
  // A byte order mark begins some UTF-8 files; it is no part of the text.
  if (line_number_ == 1 && n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    p += 3;
    n -= 3;
  }
  line_.clear();
  if (PlainAscii(p, n)) {
    line_.assign(reinterpret_cast<const char*>(p), n);
  } else {
    const uint8_t* end = p + n;
    uint64_t column = 0;
    for (const uint8_t* at = p; at < end;) {
      ++column;
      char32_t c;
      size_t skip;
      const size_t length = DecodeUtf8(at, end, &c, &skip);
      if (length == 0) {
        std::string bytes;
        for (size_t k = 0; k < skip; ++k) bytes += (k ? " 0x" : "0x") + Hex(at[k], 2);
        Error(column, "invalid UTF-8 (" + bytes + ")");
        at += skip;
        continue;
      }
      at += length;
      if (c == kCR) {
        Error(column, "carriage return inside a line: qbuild would end the line here "
                      "(U+266A EIGHTH NOTE stands for the byte 13)");
        continue;
      }
      const int byte = TextByte(c);
      if (byte >= 0) {
        line_ += static_cast<char>(byte);
        continue;
      }
      const Transliteration* t = FindTransliteration(c);
      if (options_.translit && t != nullptr) {
        line_ += t->replacement;
        ++transliterated_;
        continue;
      }
      std::string message = CharacterLabel(c) + " has no code page 437 form";
      if (t != nullptr)
        message += " (--translit writes " +
                   (t->replacement.empty() ? std::string("nothing")
                                           : "\"" + std::string(t->replacement) + "\"") +
                   ")";
      Error(column, message);
    }
  }
  const MatchResult found =
      options_.chapter_at != nullptr ? options_.chapter_at->Find(line_, 0) : MatchResult{};
  if (found.failed()) {
    // No match is known, so no line after it can be told a chapter line or not.
    ++errors_;
    matcher_failed_ = true;
    report_.Error(line_number_, 0, "--chapter-at: the pattern is too complex for this line (" +
                                       MatchErrorText(found.error) + "); the conversion stops here");
  } else if (found.matched()) {
    line_ = kFormFeed + line_.substr(found.end);
    ++chapters_made_;
  }
  if (line_.size() > kMaxLine)
    report_.Warning(line_number_, "line of " + std::to_string(line_.size()) +
                                      " characters, more than 254: qbuild splits it");
  else if (line_.size() == kMaxLine)
    report_.Warning(line_number_, "line of exactly 254 characters: qbuild adds an empty line "
                                  "after it");
  out->append(line_);
  out->append("\r\n");
}

}  // namespace qh
