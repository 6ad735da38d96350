// What `qhelp source` and `qhelp build --utf8` share: the conversion's
// options, its messages on standard error, and the converted text as a
// stream of help source bytes.
#ifndef QH_QHELP_TEXT_CONVERSION_H_
#define QH_QHELP_TEXT_CONVERSION_H_

#include <memory>
#include <string>

#include "compiler/source_lines.h"
#include "qhelp/command_args.h"
#include "qhelp/qhelp_commands.h"
#include "qhelp/utf8_source.h"

namespace qh {

// The conversion that the options ask for.
struct Conversion {
  ConversionOptions options;
  std::unique_ptr<Matcher> chapter_at;
};

// false with *error set for a --chapter-at pattern that does not compile.
bool MakeConversion(const CommandArgs& args, Conversion* conversion, std::string* error);

// "INPUT:LINE:COLUMN: message" for each error and "INPUT:LINE: warning:
// message" for each warning on standard error; after kShownErrors errors
// the rest are only counted.
class ConversionMessages : public ConversionReport {
 public:
  static constexpr uint64_t kShownErrors = 50;

  ConversionMessages(Streams& io, std::string input) : io_(io), input_(std::move(input)) {}
  void Error(uint64_t line, uint64_t column, const std::string& message) override;
  void Warning(uint64_t line, const std::string& message) override;
  uint64_t unshown() const { return unshown_; }

 private:
  Streams& io_;
  std::string input_;
  uint64_t shown_ = 0;
  uint64_t unshown_ = 0;
};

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

// The closing message of a conversion that found errors: "N errors in the
// text (M not shown)".
std::string ErrorsSummary(const Utf8ToHelpSource& converter, const ConversionMessages& messages);

}  // namespace qh

#endif  // QH_QHELP_TEXT_CONVERSION_H_
