/*
 * Shows a help file in the interactive browser, or prints one section when the console is no
 * terminal or the browser cannot start. ViewCommand sorts the arguments, opens the file and
 * settles the section before it touches the terminal, so a bad file or chapter name ends in a
 * plain message and an exit code.
 */
#include "qhelp/view_command.h"

#include <memory>

#include "browser/browser.h"
#include "browser/chapter_list.h"
#include "browser/key_help.h"
#include "browser/terminal.h"
#include "platform/error_codes.h"
#include "qhelp/display.h"
#include "qhelp/help_file_in_memory.h"
#include "qhelp/help_file_on.h"
#include "qhelp/qhelp_driver.h"

namespace qh {
namespace {

// The lines before the first chapter, as show prints a chapter.
int PrintSection(Streams& io, HelpFile& file, const std::string& name, size_t section) {
  std::string out;
  // Prints line by line while reading, so lines before a read error have already gone out when the
  // message appears.
  const int code = file.ReadSection(section, 0, [&](const Line& line) {
    out = DisplayText(line.bytes);
    out += '\n';
    io.Out(out);
    return true;
  });
  if (code != 0) {
    io.Message(name + ": cannot read: " + ErrorText(code));
    return kQhelpTrouble;
  }
  return kQhelpOk;
}

}  // namespace

int ViewCommand(Streams& io, const std::vector<std::string>& args, const std::string& help,
                const std::function<int(const std::string&)>& usage_error) {
  std::vector<std::string> operands;
  bool options_done = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" has size 1 and passes as an operand, as does everything after "--".
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_done = true;
        continue;
      }
      if (arg == "--help" || arg == "-h") {
        io.Out(help);
        return kQhelpOk;
      }
      return usage_error("view: unknown option '" + arg + "'");
    }
    operands.push_back(arg);
  }
  if (operands.empty() || operands.size() > 2)
    return usage_error(std::string("view: expected FILE.HLX [CHAPTER]") +
                       (operands.empty() ? "" : ", got more"));
  const std::string& name = operands[0];
  OpenError error;
  std::unique_ptr<HelpFile> file = OpenHelpFileOn(io.os, name, &error);
  if (!file) {
    io.Message(name + (error.kind == OpenError::Kind::kSystem ? ": cannot open: " : ": ") +
               error.message);
    return error.kind == OpenError::Kind::kSystem ? kQhelpTrouble : kQhelpProblems;
  }
  // The default, which FindTypedChapter replaces when a chapter was given.
  size_t section = TopSection(*file);
  std::string message;
  if (operands.size() == 2 && !FindTypedChapter(file->chapters(), operands[1], &section, &message)) {
    io.Message(name + ": " + message + " (qhelp list shows the chapters)");
    return kQhelpProblems;
  }
  if (io.os.ConsoleIsTerminal()) {
    OpenError ignored;
    // Declared before the browser, which gets a bare pointer to it, and so destroyed after it. A
    // failure to open is not reported.
    std::unique_ptr<HelpFile> keys = OpenHelpFileInMemory(std::string(KeyHelpFile()), &ignored);
    Browser browser(*file, name, keys.get(), 80, 24);
    if (operands.size() == 2) browser.GoTo(operands[1], &message);
    const TerminalRun run = RunOnTerminal(browser);
    // Follows the shell's convention for a program ended by a signal: SIGINT, number 2, gives 130.
    if (run.started) return run.signal != 0 ? 128 + run.signal : kQhelpOk;
    io.Message("view: " + run.error + "; printing the text instead");
  }
  // Section 0 lies before the first chapter and has no chapter number to pass on; section 3, say,
  // goes to ShowCommand as "#3".
  if (section == 0) return PrintSection(io, *file, name, 0);
  return ShowCommand(io, name, "#" + std::to_string(section), false);
}

}  // namespace qh
