/*
 * Connects the text converter to the command line, to standard error and to readers of help
 * source. MakeConversion turns the options into settings, ConversionMessages prints what the
 * converter reports, and ConvertedBytes pulls text through the converter on demand.
 */
#include "qhelp/text_conversion.h"

namespace qh {

bool MakeConversion(const CommandArgs& args, Conversion* conversion, std::string* error) {
  conversion->options.translit = args.Has("translit");
  if (!args.Has("chapter-at")) return true;
  const std::string pattern = args.Value("chapter-at", "");
  std::string why;
  MatchOptions match;
  match.syntax = MatchOptions::Syntax::kRegex;
  match.letter_case = MatchOptions::Case::kExact;
  conversion->chapter_at = MakeMatcher(pattern, match, &why);
  if (!conversion->chapter_at) {
    *error = "--chapter-at '" + pattern + "': " + why;
    return false;
  }
  // A borrowed pointer: the Conversion owns the matcher and must outlive every use of these
  // options.
  conversion->options.chapter_at = conversion->chapter_at.get();
  return true;
}

void ConversionMessages::Error(uint64_t line, uint64_t column, const std::string& message) {
  if (shown_ == kShownErrors) {
    ++unshown_;
    return;
  }
  ++shown_;
  // Flushes pending output first, so that results and messages appear in the order they were made.
  io_.os.ConsoleFlush();
  io_.errors.ConsoleWrite(input_ + ":" + std::to_string(line) + ":" + std::to_string(column) +
                          ": " + message + "\n");
  io_.errors.ConsoleFlush();
}

void ConversionMessages::Warning(uint64_t line, const std::string& message) {
  io_.os.ConsoleFlush();
  io_.errors.ConsoleWrite(input_ + ":" + std::to_string(line) + ": warning: " + message + "\n");
  io_.errors.ConsoleFlush();
}

int ConvertedBytes::Next(const uint8_t** data, size_t* size) {
  out_.clear();
  // A stretch may convert to nothing, yet size 0 tells the caller that the text has ended, so the
  // loop goes on until there are bytes or Finish has run. The bytes returned live in out_ until
  // the next call.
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

std::string ErrorsSummary(const Utf8ToHelpSource& converter, const ConversionMessages& messages) {
  const uint64_t n = converter.errors();
  std::string text = std::to_string(n) + (n == 1 ? " error" : " errors") + " in the text";
  if (messages.unshown() > 0) text += " (" + std::to_string(messages.unshown()) + " not shown)";
  return text;
}

}  // namespace qh
