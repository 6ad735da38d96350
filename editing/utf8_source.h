// A modern text (UTF-8 or ASCII, LF or CR LF line ends) turned into a help
// source (code page 437, CR LF line ends), line by line as it comes: the
// inverse of `qhelp text` (editing/text_mapping.h), and what `qhelp build`
// compiles when it reads a text.
#ifndef QH_EDITING_UTF8_SOURCE_H_
#define QH_EDITING_UTF8_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editing/library_translit.h"
#include "qhelp/search.h"

namespace qh {

struct ConversionOptions {
  // Characters without a code page 437 form that --translit knows (its
  // own table, editing/translit.h, then the C library's,
  // editing/library_translit.h) are written as their transliteration
  // instead of being errors.
  bool translit = false;
  // The code page 437 byte (0x20 or above) written for every character
  // without a code page 437 form that translit, when set, does not write;
  // -1 for none: such characters are errors. Invalid UTF-8 stays an error.
  int replacement = -1;
  // A line in which this finds a match (searched in its code page 437
  // form) becomes a chapter line: a form feed, then the whole line, or
  // what the pattern's first capturing group matched when it has one.
  // nullptr for none.
  const Matcher* chapter_at = nullptr;
};

// Where the converter tells what it finds, as it finds it. Lines count
// from 1 as an editor counts them (LF and CR LF each end a line); columns
// count characters from 1.
class ConversionReport {
 public:
  virtual ~ConversionReport() = default;
  // Something that cannot be written in code page 437: the conversion
  // fails. Column 0: the line as a whole.
  virtual void Error(uint64_t line, uint64_t column, const std::string& message) = 0;
  // Something qbuild will change or that the user should know (a line
  // longer than 254 characters, a chapter without a name); column 0 for
  // the line as a whole.
  virtual void Warning(uint64_t line, uint64_t column, const std::string& message) = 0;
};

// A character of the text and where it stands.
struct CharacterPlace {
  uint64_t line = 0;  // 0: there is none
  uint64_t column = 0;
  char32_t c = 0;
};

// What a conversion met, counted.
struct ConversionCounts {
  uint64_t errors = 0;  // all of those below, each once
  uint64_t invalid = 0;           // invalid UTF-8 sequences
  uint64_t carriage_returns = 0;  // CRs inside a line
  uint64_t translit_writes = 0;   // characters without a form that --translit would write
  uint64_t untranslatable = 0;    // characters without a form that no table writes
  uint64_t library_failures = 0;  // characters the C library failed on
  uint64_t transliterated = 0;
  uint64_t replaced = 0;
  uint64_t chapters_made = 0;
  CharacterPlace first_invalid;  // its c is the first byte
  CharacterPlace first_untranslatable;  // replaced or not
  CharacterPlace first_replaced;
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

  const ConversionCounts& counts() const { return counts_; }
  uint64_t errors() const { return counts_.errors; }
  uint64_t transliterated() const { return counts_.transliterated; }
  uint64_t replaced() const { return counts_.replaced; }
  uint64_t chapters_made() const { return counts_.chapters_made; }
  // How the C library failed the first time it did, "" when it never
  // did: not the text's fault, and an error of the conversion.
  const std::string& library_failure() const { return library_failure_; }
  // The chapter pattern could not be matched against a line (a limit of
  // the regular expression library): that line was an error, and the
  // conversion stopped there.
  bool matcher_failed() const { return matcher_failed_; }

 private:
  // One line without its LF.
  void Line(const uint8_t* p, size_t n, std::string* out);
  // A character that has no code page 437 form, at the column.
  void WithoutForm(char32_t c, uint64_t column);
  // Makes the converted line a chapter line when the pattern matches it.
  void ChapterLine();
  void Error(uint64_t column, const std::string& message);

  const ConversionOptions options_;
  ConversionReport& report_;
  LibraryTranslit library_;
  std::string library_text_;  // what the library wrote for the last character
  std::string pending_;  // the start of a line that has not ended yet
  std::string line_;     // the line being converted
  // The column of the character that gave each byte of line_, when the
  // line is not plain ASCII and chapter lines are made.
  std::vector<uint32_t> columns_;
  bool plain_ = true;
  uint64_t line_number_ = 0;
  ConversionCounts counts_;
  std::string library_failure_;
  bool matcher_failed_ = false;
};

}  // namespace qh

#endif  // QH_EDITING_UTF8_SOURCE_H_
