#include "cli/grep_command.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "cli/qhelp_driver.h"
#include "cli/shown_names.h"
#include "platform/standard_input.h"
#include "qhelp/display.h"
#include "qhelp/lookup.h"
#include "qhelp/search.h"

namespace qh {
namespace {

// What each section is called in the results: its name where show finds
// this very chapter by it, else its number (a name such as "#2", or one
// that an earlier chapter has too, would lead show elsewhere).
std::vector<std::string> SectionLabels(const std::vector<Chapter>& chapters) {
  std::vector<std::string> labels{"#0"};
  std::unordered_set<std::string> seen;
  for (const Chapter& c : chapters) {
    const bool first = seen.insert(c.name).second;
    const std::string name = DisplayText(c.name);
    // Typed back, the name must be the very bytes (a NUL shows as a blank).
    std::string typed;
    bool finds = first && !c.name.empty() && TypedToCp437(name, &typed) && typed == c.name;
    if (finds) {
      const ChapterLookup found = LookUpChapter(chapters, name);
      finds = found.result == ChapterLookup::Result::kFound && found.section == c.number;
    }
    labels.push_back(finds ? name : "#" + std::to_string(c.number));
  }
  return labels;
}

// Searches one file: 0 when a line matched, 1 when none did, 2 when it
// could not be searched.
int GrepOne(Streams& io, const std::string& file, const Matcher& matcher, bool numbers) {
  int exit = kQhelpOk;
  std::unique_ptr<HelpFile> help = OpenForCommand(io, file, &exit);
  if (help == nullptr) return kQhelpTrouble;
  const std::string name = ShownName(file);
  const std::vector<std::string> labels = SectionLabels(help->chapters());
  bool matched = false;
  size_t damaged = 0;
  size_t unmatched = 0;  // lines the matcher could not match
  std::string out;
  MatchAllEnd end;
  const MatchErrorVisitor on_error = [&](const Line& line, int error) {
    ++unmatched;
    io.Message(name + ":" + labels[line.section] + ":" + std::to_string(line.number + 1) +
               ": the pattern is too complex for this line (" + MatchErrorText(error) + ")");
    return true;
  };
  const int code = MatchAll(*help, matcher, [&](const Line& line) {
    if (!line.sound()) ++damaged;
    matched = true;
    out = name;
    out += ':';
    out += labels[line.section];
    if (numbers) {
      out += ':';
      out += std::to_string(line.number + 1);
    }
    out += ": ";
    out += DisplayText(line.bytes);
    out += '\n';
    io.Out(out);
    return true;
  }, 0, &end, on_error);
  if (code != 0) {
    return CannotRead(io, file, code);
  }
  if (damaged > 0)
    io.Message(name + ": " + std::to_string(damaged) +
               (damaged == 1 ? " line comes" : " lines come") +
               " from damaged line records, shown as qunbuild writes them (qhelp verify "
               "tells more)");
  if (end.cut_off)
    io.Message(name + ": the file ends inside a line record (qhelp verify tells more)");
  // A line that could not be matched may have matched: neither 0 nor 1.
  if (unmatched > 0) return kQhelpTrouble;
  return matched ? kQhelpOk : kQhelpProblems;
}

}  // namespace

int GrepCommand(Streams& io, const CommandArgs& args) {
  MatchOptions options;
  options.syntax = args.Has("fixed-strings") ? MatchOptions::Syntax::kFixed
                                             : MatchOptions::Syntax::kRegex;
  options.letter_case =
      args.Has("ignore-case") ? MatchOptions::Case::kIgnore : MatchOptions::Case::kExact;
  std::string error;
  std::unique_ptr<Matcher> matcher = MakeMatcher(args.operands[0], options, &error);
  if (matcher == nullptr) {
    io.Message("grep: the pattern \"" + TerminalSafe(args.operands[0]) +
               "\" is not a regular expression: " + error);
    return kQhelpTrouble;
  }
  bool matched = false, trouble = false;
  for (size_t i = 1; i < args.operands.size(); ++i) {
    const int exit = GrepOne(io, args.operands[i], *matcher, args.Has("line-number"));
    matched |= exit == kQhelpOk;
    trouble |= exit == kQhelpTrouble;
  }
  return trouble ? kQhelpTrouble : matched ? kQhelpOk : kQhelpProblems;
}

}  // namespace qh
