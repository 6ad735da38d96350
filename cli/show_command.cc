// qhelp show: the lines of one chapter, or of the lines before the first
// chapter, with every damaged line marked on standard error; or the top of
// a file: the lines before the first chapter and the list of chapters.
#include <string>

#include "cli/colour.h"
#include "cli/qhelp_commands.h"
#include "cli/qhelp_driver.h"
#include "cli/shown_names.h"
#include "platform/standard_input.h"
#include "qhelp/display.h"
#include "qhelp/lookup.h"
#include "qhelp/titles.h"

namespace qh {
namespace {

std::string SectionName(size_t section) {
  return section == 0 ? "the lines before the first chapter"
                      : "chapter #" + std::to_string(section);
}

// How the lines are written: as their bytes (--raw), or as the screen
// shows them, a chapter line as a heading (bold where the terminal takes
// it).
struct LineForm {
  bool raw = false;
  bool bold = false;

  void Append(std::string& out, std::string_view line, bool heading) const {
    if (raw) {
      out += line;
      out += "\r\n";
      return;
    }
    if (heading && bold) out += kSgrBold;
    out += DisplayText(line.substr(heading ? ShownFrom(line) : 0));
    if (heading && bold) out += kSgrPlain;
    out += '\n';
  }
};

// Writes the lines of a section. The exit code for them: 0, 1 when one is
// damaged or the section is cut short or lies outside the file, 2 when
// reading failed; *shown counts the lines written.
int ShowSection(Streams& io, const std::string& file, HelpFile& help, size_t section,
                const LineForm& form, size_t* shown) {
  const std::string name = ShownName(file);
  size_t whole = 0;
  bool damaged = false;
  std::string cut_at;  // where a record cut off by the end of the file starts
  SectionEnd end = SectionEnd::kWhole;
  std::string out;
  const int code = help.ReadSection(section, 0, [&](const Line& line) {
    if (line.damage == LineDamage::kCutOff) {
      cut_at = " (at byte " + std::to_string(line.position) + ")";
      return false;
    }
    ++whole;
    out.clear();
    form.Append(out, line.bytes, IsChapterLine(line.bytes));
    io.Out(out);
    if (!line.sound()) {
      damaged = true;
      io.Message(name + ": byte " + std::to_string(line.position) + ": line " +
                 std::to_string(line.number + 1) + " of " + SectionName(section) + ": " +
                 line.problem);
    }
    return true;
  }, &end);
  *shown = whole;
  if (code != 0) return CannotRead(io, file, code);
  if (end == SectionEnd::kOutside) {
    io.Message(name + ": " + SectionName(section) + " lies outside the file");
    return kQhelpProblems;
  }
  if (end == SectionEnd::kCutShort) {
    std::string message = name + ": " + SectionName(section) + " is cut off by the end of the file";
    if (section > 0)
      message += " after " + std::to_string(whole) + " of its " +
                 std::to_string(help.chapters()[section - 1].line_count) + " lines";
    io.Message(message + cut_at);
    return kQhelpProblems;
  }
  return damaged ? kQhelpProblems : kQhelpOk;
}

// The top of a file, as an info reader opens it: the lines before the
// first chapter, then the list of chapters.
int ShowTop(Streams& io, const std::string& file, HelpFile& help, const LineForm& form) {
  size_t front = 0;
  int exit = ShowSection(io, file, help, 0, form, &front);
  if (exit == kQhelpTrouble) return exit;
  std::vector<ChapterHeading> headings;
  if (int code = ReadHeadings(help, &headings)) return CannotRead(io, file, code);
  std::string out;
  if (front > 0) form.Append(out, "", false);
  // In code page 437, as the lines are: --raw gives them as bytes too.
  for (const MenuLine& line : ChapterMenu(headings))
    form.Append(out, line.bytes, line.chapter == 0);
  io.Out(out);
  return exit;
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

  LineForm form;
  form.raw = args.Has("raw");
  form.bold = !form.raw && ColourWanted(io.os);
  const bool top = args.operands.size() == 1 && !args.Has("front") && !chapters.empty();
  ChapterLookup found;
  if (args.operands.size() > 1) {
    if (!FindChapterForCommand(io, file, *help, args.operands[1], &found, &exit)) return exit;
  }
  const size_t section = found.section;
  if (section > 0 && found.how != ChapterLookup::How::kNumber) {
    std::string note;
    if (int code = SharedNameNote(*help, section, &note)) return CannotRead(io, file, code);
    if (!note.empty()) io.Message(name + ": " + note);
  }

  if (!args.Has("no-pager")) io.Page();
  if (top) return ShowTop(io, file, *help, form);
  size_t shown = 0;
  exit = ShowSection(io, file, *help, section, form, &shown);
  if (exit == kQhelpOk && section == 0 && shown == 0 && !chapters.empty())
    io.Message(name + ": no lines stand before the first chapter");
  return exit;
}

}  // namespace qh
