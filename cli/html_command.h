// qhelp html: a compiled help file published as a static web site (or as
// Markdown pages), written through the platform into a fresh folder that
// takes the output folder's place only when complete.
#ifndef QH_CLI_HTML_COMMAND_H_
#define QH_CLI_HTML_COMMAND_H_

#include "cli/command_args.h"
#include "cli/qhelp_commands.h"

namespace qh {

// Runs "qhelp html FILE.HLX -o DIR [--force] [--single] [--markdown]" once
// its arguments are sorted (-o names a folder, or is "-" with --single:
// the page goes to standard output). Exit 0 when the pages are in place,
// 1 when they are but the file is damaged (the damage is marked on the
// pages) or the file is no compiled help file (nothing is written), 2 for
// a refused folder, or a failure to read or write, which leaves DIR as it
// was.
int HtmlCommand(Streams& io, const CommandArgs& args);

}  // namespace qh

#endif  // QH_CLI_HTML_COMMAND_H_
