// A conversion of UTF-8 text into a help source as `qhelp source` and
// `qhelp build` of a text run it: from the command's options, its messages
// on standard error.
#ifndef QH_CLI_CONVERSION_MESSAGES_H_
#define QH_CLI_CONVERSION_MESSAGES_H_

#include <cstdint>
#include <string>

#include "cli/command_args.h"
#include "cli/qhelp_commands.h"
#include "editing/text_conversion.h"
#include "editing/utf8_source.h"

namespace qh {

// The conversion that --translit, --replace and --chapter-at ask for;
// false with *error set for a pattern that does not compile or a
// replacement that is no character of code page 437.
bool ConversionFromArgs(const CommandArgs& args, Conversion* conversion, std::string* error);

// Whether the options ask for a conversion of a text: --utf8, --translit,
// --replace or --chapter-at.
bool AsksForText(const CommandArgs& args);

// "INPUT:LINE:COLUMN: message" for each error and "INPUT:LINE[:COLUMN]:
// warning: message" for each warning on standard error; after
// kShownErrors errors the rest are only counted.
class ConversionMessages : public ConversionReport {
 public:
  static constexpr uint64_t kShownErrors = 50;

  ConversionMessages(Streams& io, std::string input) : io_(io), input_(std::move(input)) {}
  void Error(uint64_t line, uint64_t column, const std::string& message) override;
  void Warning(uint64_t line, uint64_t column, const std::string& message) override;
  uint64_t unshown() const { return unshown_; }

 private:
  Streams& io_;
  std::string input_;
  uint64_t shown_ = 0;
  uint64_t unshown_ = 0;
};

// The closing message of a conversion that found errors: "N errors in the
// text (M not shown)" and what mends them: --translit, --replace C, and
// --bytes when the command chose to read the file as a text and it is no
// UTF-8 text.
std::string ErrorsSummary(const Utf8ToHelpSource& converter, const ConversionMessages& messages,
                          bool reading_chosen);

// What a conversion that succeeded did, for -v: "2 characters
// transliterated, 1 character replaced, 3 chapter lines made", each only
// when its option was given; "" when none was.
std::string ConversionDone(const Conversion& conversion, const Utf8ToHelpSource& converter);

// The one note of --replace: "N characters replaced by C, the first on
// line L, column K: U+1F600 "😀""; "" when none was.
std::string ReplacedNote(const Conversion& conversion, const Utf8ToHelpSource& converter);

}  // namespace qh

#endif  // QH_CLI_CONVERSION_MESSAGES_H_
