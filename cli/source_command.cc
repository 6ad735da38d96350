// qhelp source: a modern text (UTF-8 or ASCII, LF or CR LF line ends) as a
// help source (code page 437, CR LF), the exact inverse of qhelp text.
// Nothing is written unless the whole text converts: to a file through a
// temporary file, to standard output once the end is reached.
#include <cstring>

#include "cli/command_message.h"
#include "cli/conversion_messages.h"
#include "cli/edit_commands.h"
#include "cli/qhelp_driver.h"
#include "cli/shown_names.h"
#include "editing/text_conversion.h"
#include "platform/block_io.h"
#include "platform/error_codes.h"
#include "platform/output_file.h"
#include "support/counted.h"

namespace qh {
namespace {

constexpr std::string_view kCommand = "source";

int Say(Streams& io, const std::string& who, const std::string& text, int code) {
  CommandMessage(io, kCommand, who + ": " + text);
  return code;
}

int Convert(Streams& io, const CommandArgs& args, const std::string& input,
            const std::string& output) {
  const std::string name = ShownName(input);
  const std::string shown_output = ShownOutput(output);
  const bool force = args.Has("force");
  Conversion conversion;
  std::string error;
  if (!ConversionFromArgs(args, &conversion, &error)) return Say(io, name, error, kQhelpTrouble);
  FileBytes text(io.os);
  if (int code = text.Open(input))
    return Say(io, name, std::string("cannot open: ") + ErrorText(code), kQhelpTrouble);
  if (OutputRefusal r = CheckOutput(io.os, output, text.handle(), force); r != OutputRefusal::kNone)
    return Say(io, shown_output, RefusalText(r), kQhelpTrouble);

  ConversionMessages messages(io, name);
  Utf8ToHelpSource converter(conversion.options, messages);
  ConvertedBytes source(text, converter);
  OutputFile out(io.os, output);
  TellLeftOvers(io, kCommand, out);
  if (int code = out.Open())
    return Say(io, shown_output, std::string("cannot create a temporary file beside it: ") +
                               ErrorText(code), kQhelpTrouble);
  // Standard output gets the text only once all of it has converted.
  std::string held;
  for (;;) {
    const uint8_t* bytes = nullptr;
    size_t n = 0;
    if (int code = source.Next(&bytes, &n))
      return Say(io, name, std::string("cannot read: ") + ErrorText(code) + "; nothing written",
                 kQhelpTrouble);
    if (n == 0) break;
    if (converter.errors() > 0) continue;  // only the messages matter now
    if (out.is_stdout()) {
      held.append(reinterpret_cast<const char*>(bytes), n);
    } else if (int code = out.Write(bytes, n)) {
      return Say(io, shown_output, WriteFailureText(code, false), kQhelpTrouble);
    }
  }
  if (!converter.library_failure().empty())
    return Say(io, name, "cannot transliterate: " + converter.library_failure() +
                             "; nothing written", kQhelpTrouble);
  // A pattern the matcher gave up on is no fault of the text.
  if (converter.errors() > 0)
    return Say(io, name, ErrorsSummary(converter, messages, false) + "; nothing written",
               converter.matcher_failed() ? kQhelpTrouble : kQhelpProblems);
  if (out.is_stdout()) out.Write(held.data(), held.size());
  if (int code = out.Commit(force))
    return Say(io, shown_output, WriteFailureText(code, out.is_stdout()), kQhelpTrouble);
  if (const std::string note = ReplacedNote(conversion, converter); !note.empty())
    Say(io, name, note, 0);
  if (conversion.options.translit)
    Say(io, name, Counted(converter.transliterated(), "character") + " transliterated", 0);
  if (conversion.options.chapter_at)
    Say(io, name, Counted(converter.chapters_made(), "chapter line") + " made", 0);
  return kQhelpOk;
}

}  // namespace

int SourceCommand(Streams& io, const CommandArgs& args) {
  return Convert(io, args, args.operands[0], args.Value("output", std::string(kStandardStream)));
}

}  // namespace qh
