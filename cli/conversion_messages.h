// A conversion of UTF-8 text into a help source as `qhelp source` and
// `qhelp build --utf8` run it: from the command's options, its messages on
// standard error.
#ifndef QH_CLI_CONVERSION_MESSAGES_H_
#define QH_CLI_CONVERSION_MESSAGES_H_

#include <cstdint>
#include <string>

#include "cli/command_args.h"
#include "cli/qhelp_commands.h"
#include "editing/text_conversion.h"
#include "editing/utf8_source.h"

namespace qh {

// The conversion that --translit and --chapter-at ask for; false with
// *error set for a pattern that does not compile.
bool ConversionFromArgs(const CommandArgs& args, Conversion* conversion, std::string* error);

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

// The closing message of a conversion that found errors: "N errors in the
// text (M not shown)".
std::string ErrorsSummary(const Utf8ToHelpSource& converter, const ConversionMessages& messages);

}  // namespace qh

#endif  // QH_CLI_CONVERSION_MESSAGES_H_
