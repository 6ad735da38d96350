// qhelp list: the header of each compiled help file and its table of
// chapters; with --names, the name of each chapter as qhelp show takes it.
#include <algorithm>
#include <string>

#include "cli/qhelp_commands.h"
#include "cli/qhelp_driver.h"
#include "cli/shown_names.h"
#include "platform/standard_input.h"
#include "qhelp/display.h"
#include "qhelp/help_file_on.h"
#include "qhelp/lookup.h"
#include "qhelp/titles.h"

namespace qh {
namespace {

std::string PadLeft(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int ListOne(Streams& io, const std::string& file) {
  const std::string name = ShownName(file);
  OpenError error;
  std::unique_ptr<HelpFile> help = OpenHelpFileOn(io.os, file, &error);
  if (help == nullptr) {
    // What the header tells is worth showing even when the index is not.
    if (error.kind == OpenError::Kind::kBadIndex) {
      io.Out("file          " + name + "\n");
      io.Out("size          " + Plural(error.size, "byte", "bytes") + "\n");
      io.Out(std::string("format tag    ") +
             (error.tagged ? "present" : "absent: an unfinished file") + "\n");
    }
    return OpenFailure(io, file, error);
  }
  HelpFile& f = *help;
  const size_t n = f.chapters().size();
  size_t before = 0;
  if (int code = f.SectionLines(0, &before)) {
    return CannotRead(io, file, code);
  }
  io.Out("file          " + name + "\n");
  io.Out("size          " + Plural(f.size(), "byte", "bytes") + "\n");
  io.Out(std::string("format tag    ") +
         (f.tagged() ? "present" : "absent: an unfinished file") + "\n");
  io.Out("index         " + Plural(n + 1, "entry", "entries") + " of 27 bytes: the header and " +
         Plural(n, "chapter", "chapters") + "\n");
  io.Out("line records  from byte " + std::to_string(f.records_at()) +
         " (the header's Offset); chapter offsets count from there\n");
  io.Out("header count  " + Plural(f.header_line_count(), "line", "lines") +
         (n > 0 ? " (the header's LineCount: qbuild writes the last chapter's)\n"
                : " (the header's LineCount: every line of a file without chapters)\n"));
  io.Out("lines before the first chapter: " + std::to_string(before) + "\n");
  if (n == 0) return kQhelpOk;
  io.Out("\n" + PadLeft("#", 5) + " " + PadLeft("at byte", 11) + " " + PadLeft("offset", 11) +
         " " + PadLeft("lines", 6) + "  chapter\n");
  // Titles stand in a column of their own behind the names.
  size_t widest = 0;
  for (const Chapter& c : f.chapters()) widest = std::max(widest, c.name.size());
  for (const Chapter& c : f.chapters()) {
    ChapterHeading heading;
    if (int code = ReadHeading(f, c.number, &heading)) return CannotRead(io, file, code);
    // Two blanks at least between a name and its title.
    if (!c.name.empty() && !heading.title.text.empty())
      heading.title.text.insert(0, widest - c.name.size() + 1, ' ');
    const std::string shown = HeadingText(heading);
    io.Out(PadLeft(std::to_string(c.number), 5) + " " +
           PadLeft(c.inside ? std::to_string(c.position) : "outside", 11) + " " +
           PadLeft(std::to_string(c.offset), 11) + " " + PadLeft(std::to_string(c.line_count), 6) +
           "  " + shown + "\n");
  }
  return kQhelpOk;
}

// One line a chapter, for scripts and shell completion: the name as it is
// typed (UTF-8, control bytes as their screen graphics, nothing quoted), so
// that `qhelp show FILE -- LINE` shows that very chapter. A chapter the name
// would not bring back (a later one of a shared name, an empty name, one
// that reads as #N or holds a tab or a NUL) is given as #N. The lookup
// itself decides, so the lines keep up with its rules.
int ListNames(Streams& io, const std::string& file) {
  int exit = kQhelpOk;
  std::unique_ptr<HelpFile> help = OpenForCommand(io, file, &exit);
  if (help == nullptr) return exit;
  const std::vector<Chapter>& chapters = help->chapters();
  std::string out;
  for (const Chapter& c : chapters) {
    const std::string typed = DisplayText(c.name);
    const ChapterLookup found = LookUpChapter(chapters, typed);
    const bool brings_back = found.result == ChapterLookup::Result::kFound &&
                             found.section == c.number &&
                             typed.find('\t') == std::string::npos;
    out += brings_back ? typed : "#" + std::to_string(c.number);
    out += '\n';
  }
  io.Out(out);
  return kQhelpOk;
}

}  // namespace

int ListCommand(Streams& io, const CommandArgs& args) {
  if (args.Has("names")) return ListNames(io, args.operands[0]);
  int exit = kQhelpOk;
  for (size_t i = 0; i < args.operands.size(); ++i) {
    if (i > 0) io.Out("\n");
    exit = WorseExit(exit, ListOne(io, args.operands[i]));
  }
  return exit;
}

}  // namespace qh
