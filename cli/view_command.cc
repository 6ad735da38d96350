/*
 * Opens the file and looks up the optional chapter before the terminal is touched, so that either
 * failure returns a plain exit code. On a terminal the browser then takes over. If it cannot
 * start, or output is no terminal, control falls through to ShowCommand.
 */
#include "cli/view_command.h"

#include <memory>

#include "browser/browser.h"
#include "browser/chapter_list.h"
#include "browser/key_help.h"
#include "browser/terminal.h"
#include "cli/qhelp_driver.h"
#include "platform/standard_input.h"
#include "qhelp/display.h"
#include "qhelp/help_file_in_memory.h"

namespace qh {

int ViewCommand(Streams& io, const CommandArgs& args) {
  const std::vector<std::string>& operands = args.operands;
  const std::string& name = operands[0];
  int exit = kQhelpOk;
  std::unique_ptr<HelpFile> file = OpenForCommand(io, name, &exit);
  if (!file) return exit;
  size_t section = TopSection(*file);
  if (operands.size() == 2) {
    ChapterLookup found;
    if (!FindChapterForCommand(io, name, *file, operands[1], &found, &exit)) return exit;
    section = found.section;
  }
  std::string message;
  if (io.os.ConsoleIsTerminal()) {
    OpenError ignored;
    // The browser gets a bare pointer to this file, so keys is declared first and destroyed after
    // it.
    std::unique_ptr<HelpFile> keys = OpenHelpFileInMemory(std::string(KeyHelpFile()), &ignored);
    Browser browser(*file, name, keys.get(), 80, 24);
    if (operands.size() == 2) browser.GoTo(operands[1], &message);
    const TerminalRun run = RunOnTerminal(browser);
    // A signal's number is added to 128, as shells do: SIGINT, 2, gives 130.
    if (run.started) return run.signal != 0 ? 128 + run.signal : kQhelpOk;
    io.Message("view: " + run.error + "; printing the text instead");
  }
  CommandArgs show;
  show.operands = {name};
  // The top of a file is shown as show gives it without a chapter.
  if (operands.size() == 2 || section > 0) show.operands.push_back("#" + std::to_string(section));
  return ShowCommand(io, show);
}

}  // namespace qh
