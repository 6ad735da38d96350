// qhelp show: the lines of one chapter, or of the lines before the first
// chapter, with every damaged line marked on standard error.
#include <string>

#include "cli/qhelp_commands.h"
#include "cli/qhelp_driver.h"
#include "cli/shown_names.h"
#include "platform/standard_input.h"
#include "qhelp/display.h"
#include "qhelp/lookup.h"

namespace qh {
namespace {

std::string SectionName(size_t section) {
  return section == 0 ? "the lines before the first chapter"
                      : "chapter #" + std::to_string(section);
}

}  // namespace

bool FindChapterForCommand(Streams& io, const std::string& file, const HelpFile& help,
                           const std::string& typed, ChapterLookup* found, int* exit) {
  const std::vector<Chapter>& chapters = help.chapters();
  *found = LookUpChapter(chapters, typed);
  if (found->result == ChapterLookup::Result::kFound) return true;
  std::string message = ShownName(file) + ": " + LookupProblem(chapters, typed, *found);
  if (found->candidates.empty())
    message += " (" + Counted(chapters.size(), "chapter") + "; qhelp list shows them)";
  io.Message(message);
  *exit = kQhelpProblems;
  return false;
}

int ShowCommand(Streams& io, const CommandArgs& args) {
  const std::string& file = args.operands[0];
  const std::string name = ShownName(file);
  // The exact bytes may hold escape codes, which a terminal would obey.
  if (args.Has("raw") && !args.Has("force") && io.os.ConsoleIsTerminal()) {
    io.Message("show --raw: standard output is a terminal, which the file's bytes could "
               "act on; pipe it, or give --force");
    return kQhelpTrouble;
  }
  int exit = kQhelpOk;
  std::unique_ptr<HelpFile> help = OpenForCommand(io, file, &exit);
  if (help == nullptr) return exit;
  const std::vector<Chapter>& chapters = help->chapters();

  ChapterLookup found;
  if (args.operands.size() > 1) {
    if (!FindChapterForCommand(io, file, *help, args.operands[1], &found, &exit)) return exit;
  } else if (!args.Has("front") && !chapters.empty()) {
    io.Message(name + ": " + std::to_string(chapters.size()) +
               (chapters.size() == 1 ? " chapter" : " chapters") +
               ": name one, or give --front for the lines before the first "
               "(qhelp list shows them)");
    return kQhelpTrouble;
  }
  const size_t section = found.section;
  if (section > 0 && found.how != ChapterLookup::How::kNumber) {
    const Chapter& c = chapters[section - 1];
    size_t same = 0;
    for (const Chapter& other : chapters) same += other.name == c.name;
    if (same > 1)
      io.Message(name + ": " + std::to_string(same) + " chapters have this name; showing the "
                 "first, #" + std::to_string(section));
  }

  const bool raw = args.Has("raw");
  if (!args.Has("no-pager")) io.Page();
  size_t whole = 0;
  bool damaged = false;
  std::string cut_at;  // where a record cut off by the end of the file starts
  SectionEnd end = SectionEnd::kWhole;
  std::string out;
  const int code = help->ReadSection(section, 0, [&](const Line& line) {
    if (line.damage == LineDamage::kCutOff) {
      cut_at = " (at byte " + std::to_string(line.position) + ")";
      return false;
    }
    ++whole;
    if (raw) {
      out = line.bytes;
      out += "\r\n";
    } else {
      out = DisplayText(line.bytes);
      out += '\n';
    }
    io.Out(out);
    if (!line.sound()) {
      damaged = true;
      io.Message(name + ": byte " + std::to_string(line.position) + ": line " +
                 std::to_string(line.number + 1) + " of " + SectionName(section) + ": " +
                 line.problem);
    }
    return true;
  }, &end);
  if (code != 0) {
    return CannotRead(io, file, code);
  }
  if (end == SectionEnd::kOutside) {
    io.Message(name + ": " + SectionName(section) + " lies outside the file");
    return kQhelpProblems;
  }
  if (end == SectionEnd::kCutShort) {
    std::string message = name + ": " + SectionName(section) + " is cut off by the end of the file";
    if (section > 0)
      message += " after " + std::to_string(whole) + " of its " +
                 std::to_string(chapters[section - 1].line_count) + " lines";
    io.Message(message + cut_at);
    return kQhelpProblems;
  }
  if (section == 0 && whole == 0 && !chapters.empty())
    io.Message(name + ": no lines stand before the first chapter");
  return damaged ? kQhelpProblems : kQhelpOk;
}

}  // namespace qh
