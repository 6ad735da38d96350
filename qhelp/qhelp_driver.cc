#include "qhelp/qhelp_driver.h"

#include <string_view>

#include "qhelp/command_line.h"
#include "qhelp/edit_commands.h"
#include "qhelp/html_command.h"
#include "qhelp/qhelp_commands.h"

#ifndef QH_VERSION
#define QH_VERSION "unknown"
#endif

namespace qh {
namespace {

struct Command {
  std::string_view name;
  std::string_view operands;  // as the usage line shows them
  size_t count;               // how many operands it takes
  std::string_view about;
};

constexpr Command kCommands[] = {
    {"list", "FILE.HLX", 1,
     "Shows the header of a compiled help file (format tag, entries, where the\n"
     "line records start, size) and its chapters: number, name, offset, lines.\n"},
    {"show", "[--raw] FILE.HLX CHAPTER", 2,
     "Shows the lines of one chapter, named by its name or as #N (its number in\n"
     "qhelp list). Code page 437 is shown as UTF-8 and lines end with LF; with\n"
     "--raw the lines come as their exact bytes, each ended by CR LF.\n"},
    {"verify", "FILE.HLX", 1,
     "Checks a compiled help file and reports each problem with its byte\n"
     "position. Exit status 0 when the file is sound, 1 when it is not.\n"},
    {"check", "SOURCE", 1,
     "Reads a help source as qbuild does and reports, as SOURCE:LINE: message,\n"
     "what qbuild would split, lose or misplace, and any limit it passes. Exit\n"
     "status 0 when nothing was found, 1 when something was.\n"},
    {"build", "[-o FILE] [--force] [--utf8 [--translit] [--chapter-at REGEX]] [-v] SOURCE|-", 1,
     "Compiles a help source into the bytes qbuild writes. The output is SOURCE's\n"
     "name with its extension replaced by .HLX (not cut to 8 characters), or FILE\n"
     "(-o - is standard output). An existing file is replaced only with --force,\n"
     "the input never; a failure leaves no part-written file. --utf8 reads SOURCE\n"
     "as qhelp source reads it. -v shows the statistics. Exit status 0 when\n"
     "written, 1 for a problem in the source (a limit, a character that cannot be\n"
     "converted), 2 for usage and I/O errors.\n"},
    {"text", "[-o OUTPUT] [--force] FILE.HLX", 1,
     "Writes every line of a compiled help file, in file order, as UTF-8 text with\n"
     "LF line ends: each byte as one character (form feed and tab as they are; man\n"
     "qhelp gives the table), so that qhelp source turns the text back into exactly\n"
     "what qunbuild writes. A damaged line record gives the line qunbuild writes\n"
     "for it, a note and exit status 1.\n"},
    {"source", "[--translit] [--chapter-at REGEX] [-o OUTPUT] [--force] INPUT|-", 1,
     "Turns a UTF-8 or ASCII text with LF or CR LF line ends into a help source in\n"
     "code page 437 with CR LF line ends: the inverse of qhelp text. A character\n"
     "with no code page 437 form, or invalid UTF-8, is reported as\n"
     "INPUT:LINE:COLUMN and nothing is written (exit status 1). --translit writes\n"
     "the usual ones (quotes, dashes, spaces, ellipsis, bullets) in code page 437;\n"
     "--chapter-at makes each line that REGEX matches a chapter line: a form feed\n"
     "and the text after the match (--chapter-at '^# ' for Markdown headings).\n"},
    {"html", "FILE.HLX -o DIR [--force] [--single] [--markdown]", 1,
     "Publishes a compiled help file as a static web site in DIR: index.html with\n"
     "the table of chapters (and a search box), and one page N.html per chapter,\n"
     "its words that name chapters linked. --single writes one page, --markdown\n"
     "Markdown pages. DIR is replaced only when every page is written; one that\n"
     "is not empty is refused without --force. Exit status 1 for a damaged file\n"
     "(the damage is marked on the pages).\n"},
};

constexpr std::string_view kExitStatus =
    "Exit status: 0 success, 1 problems found (or no such chapter, or a damaged\n"
    "file), 2 a usage error, a file that cannot be read or results that cannot\n"
    "be written.\n";

std::string Usage(const Command& c) {
  return "Usage: qhelp " + std::string(c.name) + " " + std::string(c.operands) + "\n";
}

std::string Help() {
  std::string text =
      "Usage: qhelp COMMAND [--raw] FILE [CHAPTER]\n"
      "Lists, shows, checks, builds and edits the help files of qbuild and qunbuild.\n\n"
      "Commands:\n";
  for (const Command& c : kCommands) {
    text += "  qhelp " + std::string(c.name) + " " + std::string(c.operands) + "\n";
  }
  text +=
      "\nOptions:\n"
      "  -h, --help   show this help (after a command: that command's) and exit\n"
      "  --version    show the version and exit\n\n";
  text += kExitStatus;
  return text;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

int RunCommand(Streams& io, const Command& c, const std::vector<std::string>& args) {
  const std::vector<std::string> words(args.begin() + 1, args.end());
  const std::string usage = Usage(c) + std::string(c.about);
  if (c.name == "build") return BuildCommand(io, words, usage);
  if (c.name == "text") return TextCommand(io, words, usage);
  if (c.name == "source") return SourceCommand(io, words, usage);
  if (c.name == "html")
    return HtmlCommand(io, args, {Usage(c) + std::string(c.about), [&](const std::string& m) {
                                    return UsageError(io, m, Usage(c));
                                  }});
  std::vector<std::string> operands;
  bool raw = false;
  bool options_done = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_done = true;
      } else if (IsHelp(arg)) {
        io.Out(Usage(c) + std::string(c.about));
        return kQhelpOk;
      } else if (arg == "--raw" && c.name == "show") {
        raw = true;
      } else {
        return UsageError(io, std::string(c.name) + ": unknown option '" + arg + "'",
                          Usage(c));
      }
      continue;
    }
    operands.push_back(arg);
  }
  if (operands.size() != c.count)
    return UsageError(io, std::string(c.name) + ": expected " + std::string(c.operands) +
                              (operands.size() < c.count ? "" : ", got more"),
                      Usage(c));
  if (c.name == "list") return ListCommand(io, operands[0]);
  if (c.name == "show") return ShowCommand(io, operands[0], operands[1], raw);
  if (c.name == "verify") return VerifyCommand(io, operands[0]);
  return CheckCommand(io, operands[0]);
}

}  // namespace

int RunQhelp(const std::vector<std::string>& args, Platform& os, Platform& errors) {
  Streams io{os, errors};
  int code;
  if (args.empty()) {
    code = UsageError(io, "no command given", "Usage: qhelp COMMAND [--raw] FILE [CHAPTER]\n");
  } else if (IsHelp(args[0])) {
    io.Out(Help());
    code = kQhelpOk;
  } else if (args[0] == "--version") {
    io.Out("qhelp " QH_VERSION "\n");
    code = kQhelpOk;
  } else {
    const Command* command = nullptr;
    for (const Command& c : kCommands)
      if (args[0] == c.name) command = &c;
    code = command ? RunCommand(io, *command, args)
                   : UsageError(io, "unknown command '" + args[0] + "'",
                                "Usage: qhelp COMMAND [--raw] FILE [CHAPTER]\n");
  }
  os.ConsoleFlush();
  errors.ConsoleFlush();
  return code;
}

}  // namespace qh
