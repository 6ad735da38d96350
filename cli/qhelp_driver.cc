/*
 * Turns a command line into one call of a command function and an exit code. RunQhelp wraps the
 * platform, answers --help and --version itself and looks the first word up in kCommands;
 * RunCommand parses the remaining words by that row's options, checks them and calls the row's
 * function. The usage lines and both kinds of help are built from the same table, so a new row
 * shows up in them without further code. Checks that span several options, or an option and the
 * operands, are written out by command name in RunCommand. Wrong usage found here ends in
 * UsageError, before a command function has run.
 */
#include "cli/qhelp_driver.h"

#include <algorithm>
#include <string_view>

#include "cli/command_args.h"
#include "cli/edit_commands.h"
#include "cli/grep_command.h"
#include "cli/html_command.h"
#include "cli/qhelp_commands.h"
#include "cli/view_command.h"
#include "platform/block_io.h"
#include "platform/input_guard.h"
#include "platform/standard_input.h"
#include "qhelp/display.h"

#ifndef QH_VERSION
// Has to be a quoted string literal, also when the build defines it: --version joins it to its
// neighbours as adjacent literals at compile time.
#define QH_VERSION "unknown"
#endif

namespace qh {
namespace {

// Fits CheckCommand, which takes a plain string, to the signature the table needs. Taking
// operands[0] relies on the row's bounds of 1 and 1, which RunCommand enforces before it calls
// run.
int RunCheck(Streams& io, const CommandArgs& args) {
  return CheckCommand(io, args.operands[0]);
}

// One row of the command table. Rows are filled by position, so the order of the fields matters,
// and a field put in the middle shifts the values of every row. The string_views own nothing; here
// they point at literals, which live as long as the program.
struct Command {
  std::string_view name;
  std::string_view operands;  // as the usage line shows them
  size_t least, most;         // how many operands it takes
  std::vector<KnownOption> options;
  std::string_view about;
  // Runs the command once its arguments are sorted.
  int (*run)(Streams&, const CommandArgs&);
};

// The largest size_t, so the test n > most can never be true: a row with it has no upper limit on
// operands.
constexpr size_t kMany = static_cast<size_t>(-1);

// Built when the program starts, since the options are vectors and GrepOptions() is called for its
// row. An option's letter 0 means it has only the long form, and one without a fourth field is
// shown without a value. RunCommand compares the names list, show, html and build literally, and
// options such as "output" too, so renaming one here without changing it there silently drops its
// check. Help lists the commands in this order.
const Command kCommands[] = {
    {"list", "[--names] FILE.HLX...", 1, kMany,
     {{0, "names", "only the chapter names of one FILE, as show takes them"}},
     "Shows the header of each compiled help file (size, format tag, entries,\n"
     "where the line records start, lines before the first chapter) and its\n"
     "chapters: number, position in the file, offset from the first line\n"
     "record, lines, name (for a chapter without one, the start of its text)\n"
     "and title, the rest of its chapter line. --names prints one line a\n"
     "chapter, its name as typed to qhelp show, or #N where the name would find\n"
     "another chapter or none (man qhelp tells more).\n",
     ListCommand},
    {"show", "[--raw [--force]] [--no-pager] FILE.HLX [CHAPTER | --front]", 1, 2,
     {{0, "raw", "the lines as their exact bytes, each ended by CR LF"},
      {0, "force", "with --raw: to a terminal as well"},
      {0, "no-pager", "never send the lines through $PAGER"},
      {0, "front", "the lines before the first chapter (as #0)"}},
     "Shows the lines of one chapter. CHAPTER is its name, found exactly, then\n"
     "ignoring case, then as the start of one name; or #N, or N when no chapter\n"
     "has that name, for the Nth of qhelp list; #0 or --front for the lines\n"
     "before the first chapter. Without CHAPTER: the lines before the first\n"
     "chapter and the list of chapters (a file without chapters: all its lines).\n"
     "Code page 437 is shown as UTF-8 and lines end with LF; a chapter line is a\n"
     "heading, without its form feed (bold on a terminal); on a terminal the\n"
     "lines go through $PAGER (default less -R). A damaged line is shown as\n"
     "qunbuild writes it and marked on standard error: exit status 1. --raw\n"
     "refuses to write to a terminal, whose escape codes the bytes may hold.\n",
     ShowCommand},
    {"grep", "[OPTION]... PATTERN FILE.HLX...", 2, kMany, GrepOptions(),
     "Prints the lines of the compiled help files that match PATTERN, as\n"
     "FILE:CHAPTER: text (with -n FILE:CHAPTER:LINE: text), in UTF-8 as qhelp\n"
     "show gives them (a chapter line without its form feed), and matches them\n"
     "so. CHAPTER is the name that qhelp show finds, or #N. Context lines (-A,\n"
     "-B, -C) stay within a chapter and have '-' for ':'; \"--\" stands between\n"
     "groups. The options are GNU grep's. Exit status 0 when a line was\n"
     "selected, 1 when none was, 2 on trouble (with -q, 0 once a line was).\n",
     GrepCommand},
    {"verify", "FILE.HLX...", 1, kMany, {},
     "Checks each compiled help file and reports each problem with its byte\n"
     "position. Exit status 0 when every file is sound, 1 when one is not.\n",
     VerifyCommand},
    {"check", "SOURCE", 1, 1, {},
     "Reads a help source as qbuild does and reports, as SOURCE:LINE: message,\n"
     "what qbuild would split, lose or misplace, and any limit it passes; LINE\n"
     "counts lines as an editor does. For a file that qhelp build reads as a text\n"
     "(LF line ends, or UTF-8) it tries that reading in memory and gives the\n"
     "options that compile it. Exit status 0 when nothing was found, 1 when\n"
     "something was.\n",
     RunCheck},
    {"build",
     "[-o FILE] [--force] [--bytes | --utf8] [--translit] [--replace C] [--chapter-at REGEX] "
     "[-v] SOURCE",
     1, 1,
     {{'o', "output", "the compiled file (- for standard output)", "FILE"},
      {'f', "force", "replace an existing output"},
      {0, "bytes", "compile SOURCE's bytes as qbuild does, whatever they hold"},
      {0, "utf8", "read SOURCE as UTF-8 text, as qhelp source reads it"},
      {0, "translit", "as for qhelp source (SOURCE is read as a text)"},
      {0, "replace", "as for qhelp source (SOURCE is read as a text)", "C"},
      {0, "chapter-at", "as for qhelp source (SOURCE is read as a text)", "REGEX"},
      {'v', "verbose", "show the statistics"}},
     "Compiles a help source into the bytes qbuild writes. A DOS help source (CR LF\n"
     "line ends, no UTF-8 beyond ASCII) is compiled as qbuild compiles it; any other\n"
     "text (LF line ends, or UTF-8 beyond ASCII) is read as qhelp source reads it, and\n"
     "a note says so; --bytes compiles any source as qbuild does. The output is\n"
     "SOURCE's name with its extension replaced by .HLX (not cut to 8 characters).\n"
     "An existing file is replaced only with --force, the input never; a failure\n"
     "leaves no part-written file. Exit status 0 when written, 1 for a problem in\n"
     "the source (a limit, a character that cannot be converted), 2 for usage\n"
     "and I/O errors.\n",
     BuildCommand},
    {"text", "[-o OUTPUT] [--force] FILE.HLX", 1, 1,
     {{'o', "output", "write to OUTPUT instead of standard output", "OUTPUT"},
      {'f', "force", "replace an existing OUTPUT"}},
     "Writes every line of a compiled help file, in file order, as UTF-8 text with\n"
     "LF line ends: each byte as one character (form feed and tab as they are; man\n"
     "qhelp gives the table), so that qhelp source turns the text back into exactly\n"
     "what qunbuild writes. A damaged line record gives the line qunbuild writes\n"
     "for it, a note and exit status 1.\n",
     TextCommand},
    {"source", "[--translit] [--replace C] [--chapter-at REGEX] [-o OUTPUT] [--force] INPUT", 1, 1,
     {{0, "translit", "write the usual characters code page 437 lacks in its own"},
      {0, "replace", "write C for every character that nothing else converts", "C"},
      {0, "chapter-at", "make each line REGEX matches a chapter line", "REGEX"},
      {'o', "output", "write to OUTPUT instead of standard output", "OUTPUT"},
      {'f', "force", "replace an existing OUTPUT"}},
     "Turns a UTF-8 or ASCII text with LF or CR LF line ends into a help source in\n"
     "code page 437 with CR LF line ends: the inverse of qhelp text. A character\n"
     "with no code page 437 form, or invalid UTF-8, is reported as\n"
     "INPUT:LINE:COLUMN and nothing is written (exit status 1). A line that\n"
     "--chapter-at matches becomes a chapter line: a form feed and the whole line,\n"
     "or what the pattern's first group matched (--chapter-at '^#+ (.*)' for\n"
     "Markdown headings).\n",
     SourceCommand},
    {"html", "FILE.HLX -o DIR [--force] [--single] [--markdown]", 1, 1,
     {{'o', "output", "the folder of the pages (- with --single: standard output)", "DIR"},
      {'f', "force", "replace a folder that is not empty"},
      {0, "single", "one page with an anchor per chapter"},
      {0, "markdown", "Markdown pages instead of HTML"}},
     "Publishes a compiled help file as a static web site in DIR: index.html with\n"
     "the table of chapters (and a search box), and one page N.html per chapter,\n"
     "its words that name chapters linked. --single writes one page (-o - puts\n"
     "it on standard output), --markdown Markdown pages. DIR is replaced only\n"
     "when every page is written; one that is not empty is refused without\n"
     "--force. Exit status 1 for a damaged file (the damage is marked on the\n"
     "pages).\n",
     HtmlCommand},
    {"view", "FILE.HLX [CHAPTER]", 1, 2, {},
     "Browses a compiled help file full-screen: pages, the chapter index, search\n"
     "over the whole file, and words that name a chapter as links, with back and\n"
     "forward; h shows every key. Opens at CHAPTER (found as show finds it), else\n"
     "at the top of the file, whose lines before the first chapter the list of\n"
     "chapters follows. Space reads on across a chapter's end, b back. When\n"
     "standard output is no terminal it prints that chapter as show does.\n",
     ViewCommand},
};

// Shown by the general help only; the text of a single command tells its own exit status where it
// has something to add.
constexpr std::string_view kExitStatus =
    "A FILE of - is standard input.\n\n"
    "Exit status: 0 success, 1 problems found (or no such chapter, no line\n"
    "matched, a damaged file), 2 a usage error, a file that cannot be read or\n"
    "results that cannot be written.\n";

constexpr std::string_view kSynopsis = "Usage: qhelp COMMAND [OPTION]... FILE... [CHAPTER]\n";

// Ends in a newline, as kSynopsis does, because UsageError and HelpOf append their next line
// directly to it.
std::string Usage(const Command& c) {
  return "Usage: qhelp " + std::string(c.name) + " " + std::string(c.operands) + "\n";
}

std::string HelpOf(const Command& c) {
  std::string text = Usage(c) + std::string(c.about);
  if (c.options.empty()) return text;
  text += "\nOptions:\n";
  // Builds the left column of the option list. Four blanks stand in for a missing letter because
  // "-o, " is four characters wide, so the long names line up. A value follows as " FILE" when it
  // is required and as "[=FILE]" when it may be left out.
  auto names_of = [](const KnownOption& o) {
    std::string names = o.letter != 0 ? std::string("-") + o.letter + ", " : "    ";
    names += "--" + std::string(o.name);
    if (!o.value.empty())
      names += o.optional ? "[=" + std::string(o.value) + "]" : " " + std::string(o.value);
    return names;
  };
  // One column for the words of every option.
  size_t width = 22;
  // The column is at least 22 wide and grows for a longer option. "-o, --output FILE" takes 17
  // characters and gets 5 blanks, while "    --chapter-at REGEX" fills the 22 exactly. As width is
  // the maximum over these same names, the subtraction in the next loop cannot wrap below zero.
  for (const KnownOption& o : c.options) width = std::max(width, names_of(o).size());
  for (const KnownOption& o : c.options) {
    std::string names = names_of(o);
    names.append(width - names.size(), ' ');
    text += "  " + names + " " + std::string(o.about) + "\n";
  }
  return text;
}

std::string Help() {
  std::string text = std::string(kSynopsis) +
                     "Lists, shows, searches, checks, builds and edits the help files of qbuild and\n"
                     "qunbuild.\n\n"
                     "Commands:\n";
  for (const Command& c : kCommands)
    text += "  qhelp " + std::string(c.name) + " " + std::string(c.operands) + "\n";
  text +=
      "\nOptions:\n"
      "  -h, --help   show this help (after a command: that command's) and exit\n"
      "  --version    show the version and exit\n\n";
  text += kExitStatus;
  return text;
}

// Only the first line gets the "qhelp: " prefix; the usage and the hint follow as they are. The
// usage passed in must end with a newline, or the hint would run on in the same line.
int UsageError(Streams& io, const std::string& message, std::string_view usage) {
  io.Message(message);
  io.MessageLines(std::string(usage) + "Try 'qhelp --help' for more information.\n");
  return kQhelpTrouble;
}

// Asked only about the first word of the command line. After a command's name, help is recognised
// by ParseCommandArgs and comes back as parsed.help.
bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

int RunCommand(Streams& io, const Command& c, const std::vector<std::string>& args) {
  CommandArgs parsed;
  std::string error;
  // Drops the command's own name. RunQhelp calls this only after args[0] matched a row, so args is
  // not empty and begin() + 1 is valid.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (!ParseCommandArgs(rest, c.options, &parsed, &error))
    return UsageError(io, std::string(c.name) + ": " + error, Usage(c));
  // Comes before the operands are counted, so that "qhelp list --help" gives the help although no
  // FILE was named.
  if (parsed.help) {
    io.Out(HelpOf(c));
    return kQhelpOk;
  }
  // Both bounds are inclusive. For show, with 1 and 2, no operand gives "show: expected ..." and
  // three give the same text with ", got more" at its end. From here on each command has at least
  // its least number of operands, which the checks below and the command functions can build on.
  const size_t n = parsed.operands.size();
  if (n < c.least || n > c.most)
    return UsageError(io, std::string(c.name) + ": expected " + std::string(c.operands) +
                              (n < c.least ? "" : ", got more"),
                      Usage(c));
  // A row's bounds cannot depend on an option: list takes many files, but with --names just one.
  if (c.name == "list" && parsed.Has("names") && n > 1)
    return UsageError(io, "list: --names takes one FILE.HLX", Usage(c));
  // A second operand of show is the chapter, and --front already picks the lines before the first
  // one, so the two together would name two things to show.
  if (c.name == "show" && parsed.Has("front") && n > 1)
    return UsageError(io, "show: --front and a CHAPTER: give one of them", Usage(c));
  // Catches both a missing -o and one given an empty word, since the fallback passed to Value is
  // the empty string as well. This makes -o in effect a required option of html.
  if (c.name == "html" && parsed.Value("output", "").empty())
    return UsageError(io, "html: -o DIR names no folder", Usage(c));
  // Standard output takes one page; a folder named "-" is never made.
  if (c.name == "html" && parsed.Value("output", "") == kStandardStream && !parsed.Has("single"))
    return UsageError(io, "html: -o - writes one page to standard output: give --single",
                      Usage(c));
  // The four other options all ask for SOURCE to be read as a text, which --bytes rules out, so
  // one of them beside --bytes is refused rather than ignored.
  if (c.name == "build" && parsed.Has("bytes") &&
      (parsed.Has("utf8") || parsed.Has("translit") || parsed.Has("replace") ||
       parsed.Has("chapter-at")))
    return UsageError(io, "build: --bytes compiles the bytes as they are; --utf8, --translit, "
                          "--replace and --chapter-at read a text", Usage(c));
  // Without -o the output is named after SOURCE, and standard input offers no name to start from.
  // Reading operands[0] is fine here because build's lower bound of 1 has been checked.
  if (c.name == "build" && parsed.operands[0] == kStandardInputName && !parsed.Has("output"))
    return UsageError(io, "build: reading standard input: name the output with -o FILE "
                          "(or -o - for standard output)", Usage(c));
  return c.run(io, parsed);
}

}  // namespace

int RunQhelp(const std::vector<std::string>& args, Platform& os, Platform& errors,
             Pager* pager) {
  // The layers go from the inside out: files gives the name "-" its meaning as standard input on
  // top of os, and inputs guards the reads of both named files and standard input by wrapping
  // files in turn. Commands see only the outermost layer, as io.os. Both are locals and io refers
  // to them, so neither io nor anything that keeps a reference to its platform may outlive this
  // call.
  StandardInputPlatform files(os);
  InputGuard inputs(files);
  Streams io{inputs, errors, pager};
  int code;
  if (args.empty()) {
    code = UsageError(io, "no command given", kSynopsis);
  } else if (IsHelp(args[0])) {
    io.Out(Help());
    code = kQhelpOk;
  } else if (args[0] == "--version") {
    io.Out("qhelp " QH_VERSION "\n");
    code = kQhelpOk;
  } else {
    const Command* command = nullptr;
    // Names must match in full and in case; a shortened command is unknown. The loop runs on after
    // a match, which changes nothing while the names in the table are distinct.
    for (const Command& c : kCommands)
      if (args[0] == c.name) command = &c;
    code = command ? RunCommand(io, *command, args)
                   : UsageError(io, "unknown command '" + TerminalSafe(args[0]) + "'",
                                kSynopsis);
  }
  // Results may still be held back when no message has forced them out. They go first, so that
  // they precede the last messages on a shared terminal, as in Streams::MessageLines.
  os.ConsoleFlush();
  errors.ConsoleFlush();
  return code;
}

}  // namespace qh
