/*
 * Connects a command's options to a text conversion and words what comes of it. The options are
 * first turned into a Conversion; while it runs, errors and warnings are written as they arrive,
 * and errors past a limit are only counted. Afterwards the converter's counts, together with the
 * number of errors held back, are made into closing summaries. Those functions return text and
 * leave the writing to the caller.
 */
#include "cli/conversion_messages.h"

#include <vector>

#include "editing/character_names.h"
#include "qhelp/display.h"
#include "support/counted.h"

namespace qh {

bool ConversionFromArgs(const CommandArgs& args, Conversion* conversion, std::string* error) {
  // Value cannot tell an option left out from one given as empty, so Has decides below whether a
  // pointer or null is passed. Both strings are locals, alive only until this function returns.
  const std::string pattern = args.Value("chapter-at", "");
  const std::string replace = args.Value("replace", "");
  return MakeConversion(args.Has("translit"), args.Has("replace") ? &replace : nullptr,
                        args.Has("chapter-at") ? &pattern : nullptr, conversion, error);
}

bool AsksForText(const CommandArgs& args) {
  return args.Has("utf8") || args.Has("translit") || args.Has("replace") ||
         args.Has("chapter-at");
}

void ConversionMessages::Error(uint64_t line, uint64_t column, const std::string& message) {
  // The count stops at the limit: after 53 errors shown_ is 50 and unshown_ is 3.
  if (shown_ == kShownErrors) {
    ++unshown_;
    return;
  }
  ++shown_;
  // Column 0 means the message concerns the whole line, and its field is left out: "a.txt:3:7:
  // ..." becomes "a.txt:3: ...".
  io_.MessageLines(input_ + ":" + std::to_string(line) + ":" +
                   (column > 0 ? std::to_string(column) + ":" : "") + " " + message);
}

void ConversionMessages::Warning(uint64_t line, uint64_t column, const std::string& message) {
  // Warnings neither count towards the limit on errors nor are held back by it.
  io_.MessageLines(input_ + ":" + std::to_string(line) +
                   (column > 0 ? ":" + std::to_string(column) : "") + ": warning: " + message);
}

std::string ErrorsSummary(const Utf8ToHelpSource& converter, const ConversionMessages& messages,
                          bool reading_chosen) {
  const ConversionCounts& counts = converter.counts();
  std::string text = Counted(counts.errors, "error") + " in the text";
  if (messages.unshown() > 0) text += " (" + std::to_string(messages.unshown()) + " not shown)";
  // Each remedy is added only when its count is above zero, so none is suggested that would change
  // nothing.
  std::vector<std::string> mends;
  if (counts.translit_writes > 0)
    mends.push_back(counts.translit_writes == counts.errors
                        ? std::string(counts.errors == 1 ? "--translit converts it"
                                                         : "--translit converts them all")
                        : "--translit converts " + Counted(counts.translit_writes, "character") +
                              " of them");
  if (counts.untranslatable > 0)
    mends.push_back("--replace C writes C for " +
                    std::string(counts.untranslatable == 1
                                    ? "the character"
                                    : "the " + std::to_string(counts.untranslatable) +
                                          " characters") +
                    " that no table converts");
  if (reading_chosen && (counts.invalid > 0 || counts.carriage_returns > 0))
    mends.push_back("--bytes compiles its bytes as qbuild does");
  // Three errors, two of them within reach of --translit and one in no table, read "3 errors in
  // the text; --translit converts 2 characters of them; --replace C writes C for the character
  // that no table converts".
  for (const std::string& mend : mends) text += "; " + mend;
  return text;
}

std::string ConversionDone(const Conversion& conversion, const Utf8ToHelpSource& converter) {
  std::vector<std::string> done;
  if (conversion.options.translit)
    done.push_back(Counted(converter.transliterated(), "character") + " transliterated");
  // A negative replacement stands for none, so 0 still counts as a character.
  if (conversion.options.replacement >= 0)
    done.push_back(Counted(converter.replaced(), "character") + " replaced");
  if (conversion.options.chapter_at != nullptr)
    done.push_back(Counted(converter.chapters_made(), "chapter line") + " made");
  std::string text;
  for (const std::string& one : done) text += (text.empty() ? "" : ", ") + one;
  return text;
}

std::string ReplacedNote(const Conversion& conversion, const Utf8ToHelpSource& converter) {
  // Returning first matters: with nothing replaced, replacement may be negative and there is no
  // first place to report.
  if (converter.replaced() == 0) return "";
  const CharacterPlace& first = converter.counts().first_replaced;
  // The local gives the one-character view below an address; the view carries its length, so no
  // terminator is needed.
  const char replacement = static_cast<char>(conversion.options.replacement);
  return Counted(converter.replaced(), "character") + " replaced by " +
         DisplayText(std::string_view(&replacement, 1)) + ", the first on line " +
         std::to_string(first.line) + ", column " + std::to_string(first.column) + ": " +
         CharacterLabel(first.c);
}

}  // namespace qh
