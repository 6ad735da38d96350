#include "cli/grep_command.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/colour.h"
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

// What the options ask for.
struct GrepPlan {
  bool numbers = false;
  bool invert = false;
  bool count = false;          // -c
  bool files_with = false;     // -l
  bool files_without = false;  // -L
  bool quiet = false;          // -q
  bool file_names = true;      // -h leaves them out
  bool colour = false;
  size_t before = 0, after = 0;
  uint64_t most = UINT64_MAX;  // -m: selected lines per file

  // Only lines are printed, so context counts.
  bool lines() const { return !count && !files_with && !files_without && !quiet; }
};

// The lines that a pattern does not match, as one match each.
class InvertedMatcher : public Matcher {
 public:
  explicit InvertedMatcher(const Matcher& matched) : matched_(matched) {}
  MatchResult Find(std::string_view line, size_t from) const override {
    MatchResult result;
    if (from > 0) return result;
    const MatchResult found = matched_.Find(line, 0);
    // A line the pattern could not be matched against is neither.
    if (found.failed()) return found;
    if (!found.matched()) result.kind = MatchResult::Kind::kMatch;
    return result;
  }

 private:
  const Matcher& matched_;
};

// Every line, for a search whose context lines are the calling thread's
// to choose.
class EveryLine : public Matcher {
 public:
  MatchResult Find(std::string_view, size_t from) const override {
    MatchResult result;
    if (from == 0) result.kind = MatchResult::Kind::kMatch;
    return result;
  }
};

// GNU grep's colours: file names, line numbers (and here chapters),
// separators and matches.
constexpr std::string_view kFileColour = "35";
constexpr std::string_view kNumberColour = "32";
constexpr std::string_view kSeparatorColour = "36";
constexpr std::string_view kMatchColour = "01;31";

// The results of one run over every file: the group separators reach
// across files, as grep's do.
class GrepPrinter {
 public:
  GrepPrinter(Streams& io, const GrepPlan& plan, const Matcher& matcher)
      : io_(io), plan_(plan), matcher_(matcher) {}

  void Coloured(std::string& out, std::string_view colour, std::string_view text) const {
    if (!plan_.colour || text.empty()) {
      out += text;
      return;
    }
    out += "\x1b[";
    out += colour;
    out += "m\x1b[K";
    out += text;
    out += "\x1b[m\x1b[K";
  }

  // The name of a file, alone on its line (-l, -L).
  void FileName(const std::string& name) {
    out_.clear();
    Coloured(out_, kFileColour, name);
    out_ += '\n';
    io_.Out(out_);
  }

  // FILE:COUNT (-c).
  void Count(const std::string& name, uint64_t count) {
    out_.clear();
    if (plan_.file_names) {
      Coloured(out_, kFileColour, name);
      Coloured(out_, kSeparatorColour, ":");
    }
    out_ += std::to_string(count) + "\n";
    io_.Out(out_);
  }

  // A line, selected (':') or context ('-'), with "--" before it where it
  // does not follow the last line printed.
  void Print(const std::string& name, const std::string& label, const Line& line,
             bool selected, bool follows) {
    out_.clear();
    if ((plan_.before > 0 || plan_.after > 0) && printed_ && !follows) {
      Coloured(out_, kSeparatorColour, "--");
      out_ += '\n';
    }
    printed_ = true;
    const std::string_view separator = selected ? ":" : "-";
    if (plan_.file_names) {
      Coloured(out_, kFileColour, name);
      Coloured(out_, kSeparatorColour, separator);
    }
    Coloured(out_, kNumberColour, label);
    Coloured(out_, kSeparatorColour, separator);
    if (plan_.numbers) {
      Coloured(out_, kNumberColour, std::to_string(line.number + 1));
      Coloured(out_, kSeparatorColour, separator);
    }
    out_ += ' ';
    // The matches are marked in the lines that hold them: with -v, the
    // context lines.
    Text(line.bytes, plan_.colour && selected != plan_.invert);
    out_ += '\n';
    io_.Out(out_);
  }

 private:
  // The line as show shows it, each match marked when asked.
  void Text(std::string_view bytes, bool marked) {
    size_t at = ShownFrom(bytes);
    if (marked) {
      // A match that cannot be told (a limit of the matcher) stops the
      // marking; the line itself was selected already.
      for (MatchResult m; at < bytes.size() && (m = matcher_.Find(bytes, at)).matched();) {
        const size_t begin = m.begin, end = m.end;
        if (end == begin) {  // an empty match marks nothing
          out_ += DisplayText(bytes.substr(at, begin + 1 - at));
          at = begin + 1;
          continue;
        }
        out_ += DisplayText(bytes.substr(at, begin - at));
        Coloured(out_, kMatchColour, DisplayText(bytes.substr(begin, end - begin)));
        at = end;
      }
    }
    if (at < bytes.size()) out_ += DisplayText(bytes.substr(at));
  }

  Streams& io_;
  const GrepPlan& plan_;
  const Matcher& matcher_;
  bool printed_ = false;  // a line, of any file
  std::string out_;
};

// How the search of one file went.
struct FileResult {
  int exit = kQhelpProblems;  // 0 a line was selected, 1 none, 2 trouble
  bool stop = false;          // -q met a line: no more files
};

// Searches one file.
FileResult GrepOne(Streams& io, GrepPrinter& printer, const std::string& file,
                   const Matcher& matcher, const GrepPlan& plan) {
  FileResult result;
  std::unique_ptr<HelpFile> help = OpenForCommand(io, file, &result.exit);
  if (help == nullptr) {
    result.exit = kQhelpTrouble;
    return result;
  }
  const std::string name = ShownName(file);
  const std::vector<std::string> labels = SectionLabels(help->chapters());
  const InvertedMatcher inverted(matcher);
  const Matcher& selects = plan.invert ? static_cast<const Matcher&>(inverted) : matcher;
  // Context lines are only known by reading every line; otherwise the
  // library's scan hands over the selected lines alone.
  const bool context = plan.lines() && (plan.before > 0 || plan.after > 0);
  const EveryLine every;

  uint64_t selected = 0;
  size_t damaged = 0;
  size_t unmatched = 0;  // lines the matcher could not match
  const MatchErrorVisitor on_error = [&](const Line& line, int error) {
    ++unmatched;
    io.Message(name + ":" + labels[line.section] + ":" + std::to_string(line.number + 1) +
               ": the pattern is too complex for this line (" + MatchErrorText(error) + ")");
    return true;
  };
  // Within a chapter: the lines before the next selected one that may be
  // its context, the context still owed after the last, and the last line
  // printed.
  std::deque<Line> before;
  size_t after = 0;
  size_t section = SIZE_MAX;
  bool printed = false;
  size_t last = 0;
  auto print = [&](const Line& line, bool is_selected) {
    const bool follows = printed && line.section == section && line.number == last + 1;
    printer.Print(name, labels[line.section], line, is_selected, follows);
    printed = true;
    last = line.number;
    if (!line.sound()) ++damaged;
  };
  auto visit = [&](const Line& line) {
    if (line.section != section) {
      before.clear();
      after = 0;
      printed = false;
      section = line.section;
    }
    bool chosen = selected < plan.most;
    if (chosen && context) {
      // The calling thread matches every line here, so it tells the errors.
      const MatchResult found = selects.Find(line.bytes, 0);
      if (found.failed()) on_error(line, found.error);
      chosen = found.matched();
    }
    if (!chosen) {
      // Past -m's limit only the context owed is printed.
      if (after > 0) {
        --after;
        print(line, false);
      } else if (plan.before > 0) {
        before.push_back(line);
        if (before.size() > plan.before) before.pop_front();
      }
      return selected < plan.most || after > 0;
    }
    ++selected;
    if (plan.quiet) {
      result.stop = true;
      return false;
    }
    if (plan.files_with || plan.files_without) return false;  // one line tells
    if (!plan.lines()) return selected < plan.most;
    for (const Line& earlier : before) print(earlier, false);
    before.clear();
    print(line, true);
    after = plan.after;
    return selected < plan.most || after > 0;
  };
  MatchAllEnd end;
  int code = 0;
  if (plan.most > 0) code = MatchAll(*help, context ? every : selects, visit, 0, &end, on_error);
  if (code != 0) {
    result.exit = CannotRead(io, file, code);
    return result;
  }
  if (plan.count && !plan.quiet && !plan.files_with && !plan.files_without)
    printer.Count(name, selected);
  if (plan.files_with && selected > 0 && !plan.quiet) printer.FileName(name);
  if (plan.files_without && selected == 0 && !plan.quiet) printer.FileName(name);
  if (damaged > 0)
    io.Message(name + ": " + std::to_string(damaged) +
               (damaged == 1 ? " line comes" : " lines come") +
               " from damaged line records, shown as qunbuild writes them (qhelp verify "
               "tells more)");
  if (end.cut_off && !result.stop)
    io.Message(name + ": the file ends inside a line record (qhelp verify tells more)");
  // A line that could not be matched may have been selected: neither 0 nor 1.
  result.exit = unmatched > 0 ? kQhelpTrouble : selected > 0 ? kQhelpOk : kQhelpProblems;
  return result;
}

// A count of lines as grep takes one: digits alone.
bool Number(const std::string& text, uint64_t* n) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *n = std::stoull(text);
  return true;
}

// Sorts the options into a plan: false after a message on a bad value.
bool Plan(Streams& io, const CommandArgs& args, GrepPlan* plan) {
  plan->numbers = args.Has("line-number");
  plan->invert = args.Has("invert-match");
  plan->count = args.Has("count");
  plan->files_with = args.Has("files-with-matches");
  plan->files_without = args.Has("files-without-match");
  plan->quiet = args.Has("quiet");
  // The last of -h and -H counts.
  for (std::string_view option : args.options) {
    if (option == "no-filename") plan->file_names = false;
    if (option == "with-filename") plan->file_names = true;
  }
  uint64_t context = 0, before = 0, after = 0;
  for (const auto& [option, target] : {std::pair<const char*, uint64_t*>{"context", &context},
                                       {"before-context", &before},
                                       {"after-context", &after}}) {
    const std::string value = args.Value(option, "0");
    if (!Number(value, target)) {
      io.Message("grep: " + TerminalSafe(value) + ": invalid context length argument");
      return false;
    }
  }
  // -A and -B outweigh -C, whatever their order, as in GNU grep.
  plan->before = static_cast<size_t>(args.Has("before-context") ? before : context);
  plan->after = static_cast<size_t>(args.Has("after-context") ? after : context);
  if (args.Has("max-count")) {
    const std::string value = args.Value("max-count", "");
    // A negative count is no limit, as GNU grep takes it.
    const bool negative = value.size() > 1 && value[0] == '-';
    uint64_t most = 0;
    if (!Number(negative ? value.substr(1) : value, &most)) {
      io.Message("grep: " + TerminalSafe(value) + ": invalid max count");
      return false;
    }
    plan->most = negative ? UINT64_MAX : most;
  }
  if (args.Has("color")) {
    std::string when = args.Value("color", "");
    if (when.empty()) when = "auto";
    if (!ColourWhen(when, io.os, &plan->colour)) {
      io.Message("grep: invalid argument \"" + TerminalSafe(when) +
                 "\" for --color (always, never or auto)");
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<KnownOption> GrepOptions() {
  return {
      {'i', "ignore-case", "ignore the case of letters"},
      {'F', "fixed-strings", "PATTERN is a plain string"},
      {'E', "extended-regexp", "PATTERN is a regular expression (PCRE2; the default)"},
      {'w', "word-regexp", "match whole words only"},
      {'x', "line-regexp", "match whole lines only"},
      {'v', "invert-match", "select the lines that do not match"},
      {'n', "line-number", "give each line's number within its chapter"},
      {'c', "count", "print FILE:COUNT, the lines selected, for each file"},
      {'l', "files-with-matches", "print only the names of files with a line selected"},
      {'L', "files-without-match", "print only the names of files without one"},
      {'q', "quiet", "print nothing; exit 0 at the first line selected"},
      {'m', "max-count", "stop after NUM lines selected in each file", "NUM"},
      {'h', "no-filename", "leave FILE: out"},
      {'H', "with-filename", "give FILE: (the default)"},
      {'A', "after-context", "give NUM lines after each selected line", "NUM"},
      {'B', "before-context", "give NUM lines before each selected line", "NUM"},
      {'C', "context", "give NUM lines before and after", "NUM"},
      {0, "color", "mark the matches: always, never or auto (a terminal)", "WHEN", true},
  };
}

int GrepCommand(Streams& io, const CommandArgs& args) {
  GrepPlan plan;
  if (!Plan(io, args, &plan)) return kQhelpTrouble;
  MatchOptions options;
  options.syntax = args.Has("fixed-strings") ? MatchOptions::Syntax::kFixed
                                             : MatchOptions::Syntax::kRegex;
  options.letter_case =
      args.Has("ignore-case") ? MatchOptions::Case::kIgnore : MatchOptions::Case::kExact;
  if (args.Has("word-regexp")) options.whole = MatchOptions::Whole::kWord;
  if (args.Has("line-regexp")) options.whole = MatchOptions::Whole::kLine;
  std::string error;
  std::unique_ptr<Matcher> matcher = MakeMatcher(args.operands[0], options, &error);
  if (matcher == nullptr) {
    io.Message("grep: the pattern \"" + TerminalSafe(args.operands[0]) +
               "\" is not a regular expression: " + error);
    return kQhelpTrouble;
  }
  GrepPrinter printer(io, plan, *matcher);
  bool matched = false, trouble = false;
  for (size_t i = 1; i < args.operands.size(); ++i) {
    const FileResult result = GrepOne(io, printer, args.operands[i], *matcher, plan);
    matched |= result.exit == kQhelpOk;
    trouble |= result.exit == kQhelpTrouble;
    if (result.stop) break;
  }
  // -q that selected a line succeeds even after trouble, as in GNU grep.
  if (plan.quiet && matched) return kQhelpOk;
  return trouble ? kQhelpTrouble : matched ? kQhelpOk : kQhelpProblems;
}

}  // namespace qh
