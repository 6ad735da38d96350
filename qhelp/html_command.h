// qhelp html: a compiled help file published as a static web site (or as
// Markdown pages), written through the platform into a fresh folder that
// takes the output folder's place only when complete.
#ifndef QH_QHELP_HTML_COMMAND_H_
#define QH_QHELP_HTML_COMMAND_H_

#include <functional>
#include <string>
#include <vector>

#include "qhelp/qhelp_commands.h"

namespace qh {

// What the driver knows of a command: its help text, and how it reports a
// usage error (with the usage line; returns the exit code).
struct CommandHelp {
  std::string text;
  std::function<int(const std::string& message)> usage_error;
};

// Runs "qhelp html FILE.HLX -o DIR [--force] [--single] [--markdown]"; args
// are qhelp's arguments, args[0] being "html". Exit 0 when the pages are in
// place, 1 when they are but the file is damaged (the damage is marked on
// the pages) or the file is no compiled help file (nothing is written), 2
// for a usage error, a refused folder, or a failure to read or write, which
// leaves DIR as it was.
int HtmlCommand(Streams& io, const std::vector<std::string>& args, const CommandHelp& help);

}  // namespace qh

#endif  // QH_QHELP_HTML_COMMAND_H_
