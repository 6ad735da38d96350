/*
 * Converts UTF-8 text to help source in code page 437, a line at a time. Take cuts the input at
 * line feeds and holds an unfinished line in pending_ until more input or Finish completes it.
 * Line builds the converted line in line_, asking WithoutForm about characters that have no byte,
 * then lets ChapterLine rewrite it and appends it with CR LF. Problems go to report_ and counts_,
 * and conversion goes on after them, except when the chapter pattern fails: that sets
 * matcher_failed_, and no later line is converted.
 */
#include "editing/utf8_source.h"

#include <cstdio>
#include <cstring>

#include "compiler/line_packer.h"
#include "editing/character_names.h"
#include "editing/text_mapping.h"
#include "editing/translit.h"
#include "qhelp/display.h"
#include "support/utf8.h"

namespace qh {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr char kFormFeed = 12;
constexpr char kBlank = ' ';
constexpr char32_t kEighthNote = 0x266A;  // stands for the byte 13 in a text

// True for a run of ASCII without CR: it converts to itself.
bool PlainAscii(const uint8_t* p, size_t n) {
  // One OR over all the bytes shows whether any has its high bit set.
  uint8_t any_high = 0;
  for (size_t i = 0; i < n; ++i) any_high |= p[i];
  return any_high < 0x80 && std::memchr(p, kCR, n) == nullptr;
}

std::string HexByte(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string Written(std::string_view cp437) {
  return cp437.empty() ? std::string("nothing") : "\"" + DisplayText(cp437) + "\"";
}

}  // namespace

void Utf8ToHelpSource::Error(uint64_t column, const std::string& message) {
  ++counts_.errors;
  report_.Error(line_number_, column, message);
}

void Utf8ToHelpSource::Take(const uint8_t* data, size_t n, std::string* out) {
  const uint8_t* end = data + n;
  while (data < end && !matcher_failed_) {
    const auto* lf = static_cast<const uint8_t*>(std::memchr(data, kLF, end - data));
    if (lf == nullptr) {
      // Input may be cut anywhere, even inside a character; joining the pieces first lets Line
      // decode whole ones.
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
  // After a final line feed nothing is pending, so no extra empty line is made.
  if (pending_.empty() || matcher_failed_) return;
  Line(reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size(), out);
  pending_.clear();
}

// Transliteration comes before the replacement character, and an error is the last resort. Both
// sources are asked even without --translit, as the message depends on whether one knows the
// character.
void Utf8ToHelpSource::WithoutForm(char32_t c, uint64_t column) {
  std::string_view written;
  bool known = false;
  std::string failure;
  if (const Transliteration* t = FindTransliteration(c)) {
    written = t->replacement;
    known = true;
  } else {
    switch (library_.Transliterate(c, &library_text_, &failure)) {
      case LibraryTranslit::Result::kWritten:
        written = library_text_;
        known = true;
        break;
      case LibraryTranslit::Result::kNone:
        break;
      case LibraryTranslit::Result::kFailed:
        ++counts_.library_failures;
        if (library_failure_.empty()) library_failure_ = failure;
        Error(column, CharacterLabel(c) + " has no code page 437 form, and the C library's "
                      "transliteration failed: " + failure);
        // A library failure stays an error even when a replacement is given.
        return;
    }
  }
  if (known && options_.translit) {
    line_ += written;
    ++counts_.transliterated;
    return;
  }
  if (!known && counts_.first_untranslatable.line == 0)
    counts_.first_untranslatable = {line_number_, column, c};
  if (options_.replacement >= 0) {
    line_ += static_cast<char>(options_.replacement);
    if (counts_.replaced++ == 0) counts_.first_replaced = {line_number_, column, c};
    return;
  }
  if (known) {
    ++counts_.translit_writes;
    Error(column, CharacterLabel(c) + " has no code page 437 form (--translit writes " +
                      Written(written) + ")");
  } else {
    ++counts_.untranslatable;
    Error(column, CharacterLabel(c) + " has no code page 437 form and no transliteration "
                  "(--replace C writes C in its place)");
  }
}

void Utf8ToHelpSource::Line(const uint8_t* p, size_t n, std::string* out) {
  ++line_number_;
  // Takes off one CR only: of "a\r\r\n" the first CR stays and is reported below.
  if (n > 0 && p[n - 1] == kCR) --n;  // CR LF, or a CR that ends the text
  // A byte order mark begins some UTF-8 files; it is no part of the text.
  if (line_number_ == 1 && n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    // Columns count from after the mark.
    p += 3;
    n -= 3;
  }
  line_.clear();
  columns_.clear();
  plain_ = PlainAscii(p, n);
  if (plain_) {
    line_.assign(reinterpret_cast<const char*>(p), n);
  } else {
    // A warning about a chapter needs the source column of each converted byte. The stretch copy
    // below does not record them, so it is used only without a pattern.
    const bool keep_columns = options_.chapter_at != nullptr;
    const uint8_t* end = p + n;
    uint32_t column = 0;
    for (const uint8_t* at = p; at < end;) {
      if (!keep_columns && *at < 0x80 && *at != kCR) {
        // A stretch of ASCII stands for itself (the controls among it too).
        const uint8_t* const from = at;
        while (at < end && *at < 0x80 && *at != kCR) ++at;
        line_.append(reinterpret_cast<const char*>(from), static_cast<size_t>(at - from));
        column += static_cast<uint32_t>(at - from);
        continue;
      }
      ++column;
      char32_t c = *at;
      size_t skip = 1;
      const size_t length = c < 0x80 ? 1 : DecodeUtf8(at, end, &c, &skip);
      if (length == 0) {
        std::string bytes;
        for (size_t k = 0; k < skip; ++k) bytes += (k ? " " : "") + HexByte(at[k]);
        ++counts_.invalid;
        if (counts_.first_invalid.line == 0) counts_.first_invalid = {line_number_, column, at[0]};
        Error(column, "invalid UTF-8 (" + bytes + ")");
        // The bad bytes leave nothing in the line, not even the replacement character.
        at += skip;
        continue;
      }
      at += length;
      if (c == kCR) {
        ++counts_.carriage_returns;
        Error(column, "carriage return inside a line: qbuild would end the line here (" +
                          CharacterLabel(kEighthNote) + " stands for the byte 13)");
        continue;
      }
      if (const int byte = TextByte(c); byte >= 0)
        line_ += static_cast<char>(byte);
      else
        WithoutForm(c, column);
      // Each byte just added gets its character's column: "a", U+2026, "b" with --translit gives
      // "a...b" and columns 1, 2, 2, 2, 3. A dropped character adds no entry.
      if (keep_columns) columns_.resize(line_.size(), column);
    }
  }
  // Must precede the length checks, as it can shorten the line or add a form feed.
  if (options_.chapter_at != nullptr) ChapterLine();
  if (line_.size() > kMaxLine)
    report_.Warning(line_number_, 0, "line of " + std::to_string(line_.size()) +
                                         " characters, more than 254: qbuild splits it");
  else if (line_.size() == kMaxLine)
    report_.Warning(line_number_, 0, "line of exactly 254 characters: qbuild adds an empty "
                                     "line after it");
  out->append(line_);
  out->append("\r\n");
}

void Utf8ToHelpSource::ChapterLine() {
  MatchGroup group;
  const MatchResult found = options_.chapter_at->FindWithGroup(line_, 0, &group);
  if (found.failed()) {
    // No match is known, so no line after it can be told a chapter line or not.
    ++counts_.errors;
    // Take and Finish stop on this, but the present line still goes out unchanged.
    matcher_failed_ = true;
    report_.Error(line_number_, 0, "--chapter-at: the pattern is too complex for this line (" +
                                       MatchErrorText(found.error) + "); the conversion stops here");
    return;
  }
  if (!found.matched()) return;
  // Where the chapter's text begins in line_, and how long it is.
  size_t from = 0, length = line_.size();
  // With a group, only its part is kept: bytes 8 to 13 of "Chapter Intro" give a form feed and
  // "Intro". A group that took no part gives an empty name.
  if (group.exists) {
    from = group.took_part ? group.begin : found.begin;
    length = group.took_part ? group.end - group.begin : 0;
  }
  // A line that is a chapter line already keeps its one form feed.
  if (length > 0 && line_[from] == kFormFeed) {
    ++from;
    --length;
  }
  // From here on, from and columns_ still refer to the line as it was before.
  line_ = kFormFeed + line_.substr(from, length);
  ++counts_.chapters_made;
  if (length > 0 && line_[1] != kBlank) return;
  // The column of the character that gave line_[from], or the one after
  // the line's last.
  uint64_t column = from + 1;
  // In a plain line each byte is one character, so from + 1 is right; otherwise columns_ knows.
  if (!plain_) column = from < columns_.size() ? columns_[from]
                        : columns_.empty()     ? 1
                                               : columns_.back() + 1;
  report_.Warning(line_number_, column,
                  std::string("chapter without a name: the text of its chapter line ") +
                      (length == 0 ? "is empty" : "begins with a blank"));
}

}  // namespace qh
