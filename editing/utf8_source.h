// A modern text (UTF-8 or ASCII, LF or CR LF line ends) turned into a help
// source (code page 437, CR LF line ends), line by line as it comes: the
// inverse of `qhelp text` (editing/text_mapping.h), and what `qhelp build
// --utf8` compiles.
#ifndef QH_EDITING_UTF8_SOURCE_H_
#define QH_EDITING_UTF8_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "qhelp/search.h"

namespace qh {

struct ConversionOptions {
  // Characters without a code page 437 form that editing/translit.h knows
  // are written as its replacement instead of being errors.
  bool translit = false;
  // A line in which this finds a match (searched in its code page 437
  // form) becomes a chapter line: a form feed, then what follows the
  // match. nullptr for none.
  const Matcher* chapter_at = nullptr;
};

// Where the converter tells what it finds, as it finds it. Lines count
// from 1 as an editor counts them; columns count characters from 1.
class ConversionReport {
 public:
  virtual ~ConversionReport() = default;
  // Something that cannot be written in code page 437: the conversion
  // fails. Column 0: the line as a whole.
  virtual void Error(uint64_t line, uint64_t column, const std::string& message) = 0;
  // Something qbuild will change (a line longer than 254 characters).
  virtual void Warning(uint64_t line, const std::string& message) = 0;
};

class Utf8ToHelpSource {
 public:
  Utf8ToHelpSource(const ConversionOptions& options, ConversionReport& report)
      : options_(options), report_(report) {}

  // Converts the next n bytes of the text; every line they complete is
  // appended to *out in code page 437 with CR LF.
  void Take(const uint8_t* data, size_t n, std::string* out);
  // The end of the text: its last line, when that has no line end.
  void Finish(std::string* out);

  uint64_t errors() const { return errors_; }
  // The chapter pattern could not be matched against a line (a limit of
  // the regular expression library): that line was an error, and the
  // conversion stopped there.
  bool matcher_failed() const { return matcher_failed_; }
  uint64_t transliterated() const { return transliterated_; }
  uint64_t chapters_made() const { return chapters_made_; }

 private:
  // One line without its LF.
  void Line(const uint8_t* p, size_t n, std::string* out);
  void Error(uint64_t column, const std::string& message);

  const ConversionOptions options_;
  ConversionReport& report_;
  std::string pending_;  // the start of a line that has not ended yet
  std::string line_;     // the line being converted
  uint64_t line_number_ = 0;
  uint64_t errors_ = 0;
  uint64_t transliterated_ = 0;
  uint64_t chapters_made_ = 0;
  bool matcher_failed_ = false;
};

// "U+2014 EM DASH", or "U+1F600" for a character without a known name.
std::string CharacterLabel(char32_t c);

}  // namespace qh

#endif  // QH_EDITING_UTF8_SOURCE_H_
