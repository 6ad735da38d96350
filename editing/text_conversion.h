// What `qhelp source` and `qhelp build` of a text share: the conversion that
// the options ask for, and the converted text as a stream of help source
// bytes.
#ifndef QH_EDITING_TEXT_CONVERSION_H_
#define QH_EDITING_TEXT_CONVERSION_H_

#include <memory>
#include <string>

#include "editing/utf8_source.h"
#include "qhelp/search.h"
#include "support/source_bytes.h"

namespace qh {

// The conversion that the options ask for.
struct Conversion {
  ConversionOptions options;
  std::unique_ptr<Matcher> chapter_at;
};

// The conversion with transliteration when translit is set, the character
// replace (UTF-8) in place of what no table converts when it is given, and
// chapter lines where the regular expression chapter_at matches when it is
// given. false with *error set ("--chapter-at 'P': why") for a pattern
// that does not compile, or a replace that is not one character of code
// page 437 (no control character).
bool MakeConversion(bool translit, const std::string* replace, const std::string* chapter_at,
                    Conversion* conversion, std::string* error);

// The help source bytes that a text converts to, stretch by stretch.
class ConvertedBytes : public SourceBytes {
 public:
  ConvertedBytes(SourceBytes& text, Utf8ToHelpSource& converter)
      : text_(text), converter_(converter) {}
  int Next(const uint8_t** data, size_t* size) override;

 private:
  SourceBytes& text_;
  Utf8ToHelpSource& converter_;
  std::string out_;
  bool finished_ = false;
};

}  // namespace qh

#endif  // QH_EDITING_TEXT_CONVERSION_H_
