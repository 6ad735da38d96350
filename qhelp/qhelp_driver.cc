/*
 * Turns qhelp's arguments into one command run and an exit code. RunQhelp answers general help and
 * the version itself and looks other first words up in kCommands. RunCommand then hands html and
 * view their arguments unparsed; for the rest it sorts options from operands, checks how many
 * operands there are and calls the command. The same table feeds the lookup, the usage lines and
 * the help texts, which keeps them in step. Both streams are flushed before RunQhelp returns.
 */
#include "qhelp/qhelp_driver.h"

#include <string_view>

#include "qhelp/html_command.h"
#include "qhelp/qhelp_commands.h"
#include "qhelp/view_command.h"

#ifndef QH_VERSION
// Must be a string literal, because the version line is made by joining it to its neighbours at
// compile time.
#define QH_VERSION "unknown"
#endif

namespace qh {
namespace {

struct Command {
  std::string_view name;
  std::string_view operands;  // as the usage line shows them
  // The exact number, options not counted. It is checked for list, show, verify and check; html
  // and view leave RunCommand before that, and view's CHAPTER may be absent.
  size_t count;               // how many operands it takes
  std::string_view about;
};

// Help lists the commands in this order. A new entry also needs its own branch in RunCommand, and
// about must end with a line end because it is printed as it stands.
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
    {"html", "FILE.HLX -o DIR [--force] [--single] [--markdown]", 1,
     "Publishes a compiled help file as a static web site in DIR: index.html with\n"
     "the table of chapters (and a search box), and one page N.html per chapter,\n"
     "its words that name chapters linked. --single writes one page, --markdown\n"
     "Markdown pages. DIR is replaced only when every page is written; one that\n"
     "is not empty is refused without --force. Exit status 1 for a damaged file\n"
     "(the damage is marked on the pages).\n"},
    {"view", "FILE.HLX [CHAPTER]", 1,
     "Browses a compiled help file full-screen: pages, the chapter index, search\n"
     "over the whole file, and words that name a chapter as links, with back and\n"
     "forward; h shows every key. Opens at CHAPTER (a name, a part of one, or #N),\n"
     "else at the top of the file. When standard output is no terminal it prints\n"
     "that chapter as show does.\n"},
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
      "Lists, shows and checks the help files of qbuild and qunbuild.\n\n"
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

// Writes to the errors stream alone, so nothing of a usage error lands among the results. usage
// must bring its own line end.
int UsageError(Streams& io, const std::string& message, const std::string& usage) {
  io.Message(message);
  io.errors.ConsoleWrite(usage);
  io.errors.ConsoleWrite("Try 'qhelp --help' for more information.\n");
  io.errors.ConsoleFlush();
  return kQhelpTrouble;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

int RunCommand(Streams& io, const Command& c, const std::vector<std::string>& args) {
  // The callback holds io and c by reference, so it may be called only while this call is running.
  if (c.name == "html")
    return HtmlCommand(io, args, {Usage(c) + std::string(c.about), [&](const std::string& m) {
                                    return UsageError(io, m, Usage(c));
                                  }});
  if (c.name == "view")
    return ViewCommand(io, args, Usage(c) + std::string(c.about),
                       [&](const std::string& m) { return UsageError(io, m, Usage(c)); });
  std::vector<std::string> operands;
  bool raw = false;
  bool options_done = false;
  // Starts at 1 because args[0] is the command's name.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options may stand before, between or after the operands, as in "show s.HLX #2 --raw". A lone
    // "-" is too short to be an option and counts as an operand.
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        // From here on a leading dash belongs to an operand: "show s.HLX -- -dash" asks for the
        // chapter named -dash.
        options_done = true;
      } else if (IsHelp(arg)) {
        // Answers at once, so help works without the operands; an unknown option earlier on the
        // line is still reported first.
        io.Out(Usage(c) + std::string(c.about));
        return kQhelpOk;
      } else if (arg == "--raw" && c.name == "show") {
        // With any other command --raw falls through to the unknown option error.
        raw = true;
      } else {
        return UsageError(io, std::string(c.name) + ": unknown option '" + arg + "'",
                          Usage(c));
      }
      continue;
    }
    operands.push_back(arg);
  }
  // For list, no operand gives "list: expected FILE.HLX", and two give "list: expected FILE.HLX,
  // got more".
  if (operands.size() != c.count)
    return UsageError(io, std::string(c.name) + ": expected " + std::string(c.operands) +
                              (operands.size() < c.count ? "" : ", got more"),
                      Usage(c));
  if (c.name == "list") return ListCommand(io, operands[0]);
  if (c.name == "show") return ShowCommand(io, operands[0], operands[1], raw);
  if (c.name == "verify") return VerifyCommand(io, operands[0]);
  // Whatever name gets this far runs as check, which is right while check is the only entry of
  // kCommands without a branch above.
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
    // The names in the table differ, so at most one matches and the loop needs no break.
    for (const Command& c : kCommands)
      if (args[0] == c.name) command = &c;
    code = command ? RunCommand(io, *command, args)
                   : UsageError(io, "unknown command '" + args[0] + "'",
                                "Usage: qhelp COMMAND [--raw] FILE [CHAPTER]\n");
  }
  // Commands may return with results still held in a buffer. Results are flushed ahead of
  // messages, the same order Streams::Message keeps.
  os.ConsoleFlush();
  errors.ConsoleFlush();
  return code;
}

}  // namespace qh
