#include "cli/conversion_messages.h"

namespace qh {

bool ConversionFromArgs(const CommandArgs& args, Conversion* conversion, std::string* error) {
  const std::string pattern = args.Value("chapter-at", "");
  return MakeConversion(args.Has("translit"), args.Has("chapter-at") ? &pattern : nullptr,
                        conversion, error);
}

void ConversionMessages::Error(uint64_t line, uint64_t column, const std::string& message) {
  if (shown_ == kShownErrors) {
    ++unshown_;
    return;
  }
  ++shown_;
  io_.MessageLines(input_ + ":" + std::to_string(line) + ":" +
                   (column > 0 ? std::to_string(column) + ":" : "") + " " + message);
}

void ConversionMessages::Warning(uint64_t line, const std::string& message) {
  io_.MessageLines(input_ + ":" + std::to_string(line) + ": warning: " + message);
}

std::string ErrorsSummary(const Utf8ToHelpSource& converter, const ConversionMessages& messages) {
  const uint64_t n = converter.errors();
  std::string text = std::to_string(n) + (n == 1 ? " error" : " errors") + " in the text";
  if (messages.unshown() > 0) text += " (" + std::to_string(messages.unshown()) + " not shown)";
  return text;
}

}  // namespace qh
