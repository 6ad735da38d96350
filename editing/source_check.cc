/*
 * Reads a help source in the pieces qbuild would read and collects what qbuild would refuse, split
 * or misread, as messages tied to editor lines. CheckSource feeds the pieces to a SourceChecker,
 * which passes them on to a UTF-8 detector and to the real compiler core with its output only
 * counted. Once the whole file is seen, the findings are condensed if its line ends are wrong,
 * then sorted by line. A file that looks like UTF-8 or holds bare line feeds is read a second time
 * for a trial conversion, whose outcome becomes a piece of advice with commands ready for the
 * shell.
 */
#include "editing/source_check.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "compiler/help_compiler.h"
#include "compiler/qbuild_names.h"
#include "compiler/source_lines.h"
#include "editing/character_names.h"
#include "editing/conversion_trial.h"
#include "editing/help_file_names.h"
#include "platform/block_io.h"
#include "platform/reread_bytes.h"
#include "qhelp/display.h"
#include "support/counted.h"
#include "support/utf8.h"

namespace qh {
namespace {

constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kLineFeed = 10;

std::string Quoted(std::string_view text) { return "\"" + DisplayText(text) + "\""; }

// The names that a shell takes as they stand. An empty name is not plain, so that ShellWord writes
// it as a pair of quotes instead of nothing.
bool PlainName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-' || c == '/' || c == '+';
  }) && name[0] != '-';
}

std::string LimitProblem(CompileStop stop) {
  return "qbuild stops: " + std::string(LimitText(stop));
}

// Whether the high bytes of a text form UTF-8: its multi-byte sequences
// are followed across the pieces of a split line.
class Utf8Look {
 public:
  // Decodes what the last piece left over together with this one, and keeps an unfinished sequence
  // at the end for the next call. With C3 as character 254 of a full piece and A9 first in the
  // next, C3 stays in carry_ and the two then count as one sequence.
  void Piece(const SourceLineView& piece) {
    carry_.append(reinterpret_cast<const char*>(piece.chars), piece.length);
    const auto* p = reinterpret_cast<const uint8_t*>(carry_.data());
    const uint8_t* end = p + carry_.size();
    // What a split carried over holds no line feed: it stands on the
    // piece's first line.
    uint64_t line = piece.editor_line;
    while (p < end) {
      if (*p < 0x80) {
        if (*p == kLineFeed) ++line;
        ++p;
        continue;
      }
      char32_t c;
      size_t skip;
      const size_t n = DecodeUtf8(p, end, &c, &skip);
      // Only a full piece can be continued, so only there may a sequence at the very end wait. If
      // it is invalid after all, the next piece shows it and it is counted then.
      if (n == 0 && p + skip == end && piece.end == LineEnd::kFull) break;  // goes on
      if (n == 0) {
        ++other_;
        p += skip;
        continue;
      }
      if (sequences_++ == 0) {
        first_ = c;
        first_bytes_.assign(reinterpret_cast<const char*>(p), n);
        first_line_ = line;
      }
      p += n;
    }
    // Drops what was decoded and keeps the bytes from p on; when the loop ran to its end, that is
    // nothing.
    carry_.erase(0, carry_.size() - static_cast<size_t>(end - p));
    if (piece.end != LineEnd::kFull && !carry_.empty()) {
      ++other_;
      carry_.clear();
    }
  }

  // One byte that fits no sequence is enough to say no, and a text of pure ASCII is no either.
  // Line drawing in code page 437 such as C4 C4 fails at once, because a lead byte must be
  // followed by a continuation byte.
  bool LooksLikeUtf8() const { return sequences_ > 0 && other_ == 0; }
  std::string Problem() const {
    return "the file looks like UTF-8 (" + Counted(sequences_, "character") +
           " outside ASCII, the first on line " + std::to_string(first_line_) + ": " +
           CharacterLabel(first_) + "): qbuild keeps their bytes, which a help screen shows " +
           "in code page 437, as " + Quoted(first_bytes_);
  }

 private:
  std::string carry_;  // the start of a sequence that a split cut
  uint64_t sequences_ = 0;
  uint64_t other_ = 0;  // high bytes that form no UTF-8
  char32_t first_ = 0;
  std::string first_bytes_;
  uint64_t first_line_ = 0;
};

// One line of the file as qbuild reads it: ended by CR (with or without
// LF) or by the end of the file, delivered in pieces of at most 254.
struct SourceLineSpan {
  uint64_t first = 0;  // editor line where it starts
  size_t length = 0;
  // Leaves out the empty piece that can follow a full one; gains_empty_line stands for that.
  size_t pieces = 0;
  bool gains_empty_line = false;
};

// Joins the pieces back into lines of the file for the length findings, while Record looks at each
// piece as the separate line that qbuild stores. Piece has to be called in file order and End once
// after the last; only then are lines() and the findings complete. The findings go straight into
// the caller's vector, which must outlive the checker.
class SourceChecker {
 public:
  explicit SourceChecker(std::vector<SourceProblem>* problems)
      : problems_(*problems), compiler_(counted_) {}

  // Takes the next line qbuild reads.
  void Piece(const SourceLineView& piece) {
    utf8_.Piece(piece);
    // A piece continues the open line only if the one before it was full; otherwise that line has
    // ended and a new one starts.
    const bool after_full = open_ && last_full_;
    if (after_full && piece.length == 0) {
      // A line that filled its last piece exactly: its CR now gives qbuild
      // an empty line of its own.
      line_.gains_empty_line = true;
      CloseLine();
      // The empty piece is still recorded, so that the compiler core counts the same lines as
      // qbuild. It does not continue anything, as its line has just been closed.
      Record(piece, false);
      return;
    }
    if (!after_full) {
      if (open_) CloseLine();
      open_ = true;
      line_ = SourceLineSpan{piece.editor_line, 0, 0, false};
    }
    Record(piece, after_full);
    line_.length += piece.length;
    ++line_.pieces;
    last_full_ = piece.end == LineEnd::kFull;
  }

  // Closes the last line, which no further piece can do. Finish may meet a limit of its own, but
  // is not asked when AddLine has already stopped.
  void End() {
    if (open_) CloseLine();
    if (!stopped_) {
      const CompileStatus status = compiler_.Finish();
      if (!status.ok()) Problem(status.editor_line, LimitProblem(status.stop));
    }
  }

  uint64_t bare_line_feeds() const { return bare_line_feeds_; }
  uint64_t first_bare_line_feed() const { return first_bare_line_feed_; }
  uint64_t lines() const { return lines_; }
  const Utf8Look& utf8() const { return utf8_; }

 private:
  void Problem(uint64_t line, std::string message) {
    problems_.push_back({line, std::move(message)});
  }

  void CloseLine() {
    open_ = false;
    last_full_ = false;
    ++lines_;
    // A line of 300 characters comes as 254 and 46 and is stored as 2 lines. One of 508 with its
    // CR fills two pieces and gains an empty one, which makes 3. One of 254 with its CR is not
    // over the limit and gets the other message.
    const size_t stored = line_.pieces + (line_.gains_empty_line ? 1 : 0);
    if (line_.length > kMaxLine) {
      Problem(line_.first, "line of " + std::to_string(line_.length) +
                               " characters, more than 254: qbuild splits it into " +
                               std::to_string(stored) + " lines" +
                               (line_.gains_empty_line ? ", the last of them empty" : ""));
    } else if (line_.gains_empty_line) {
      Problem(line_.first, "line of exactly 254 characters: qbuild adds an empty "
                           "line after it");
    }
  }

  // One line record of qbuild: its chapter, its limits, its characters.
  void Record(const SourceLineView& piece, bool continued) {
    const std::string_view text(reinterpret_cast<const char*>(piece.chars), piece.length);
    uint64_t at = piece.editor_line;
    // A form feed that a split puts first in its piece counts for qbuild as the start of a
    // chapter, although it stands inside a line of the file. Both findings are given: the split
    // here, and those about the name from Chapter.
    if (IsChapterLine(piece.chars, piece.length)) {
      if (continued)
        Problem(at, "line over 254 characters: qbuild splits it before a form feed "
                    "and starts a chapter inside the line");
      Chapter(at, text);
    }
    // After the first limit the compiler gets no more lines, so one limit is reported and not one
    // for each later line. The checks of characters and chapters go on to the end of the file.
    if (!stopped_) {
      const CompileStatus status = compiler_.AddLine(piece);
      if (!status.ok()) {
        stopped_ = true;
        Problem(at, LimitProblem(status.stop));
      }
    }
    for (size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<uint8_t>(text[i]);
      // A form feed at position 0 is the chapter's own and was handled above.
      if (c == kFormFeed && i > 0) {
        const bool after_lf = static_cast<uint8_t>(text[i - 1]) == kLineFeed;
        Problem(at, after_lf ? "form feed after a bare line feed: qbuild sees it "
                               "inside a line and starts no chapter"
                             : "form feed that is not the first character of its "
                               "line: no chapter starts here");
      } else if (c == kLineFeed) {
        if (bare_line_feeds_++ == 0) {
          first_bare_line_feed_ = at;
          // Taken just before the message is added, so it is that message's index.
          first_bare_problem_ = problems_.size();
        }
        Problem(at, "bare line feed (no carriage return before it): qbuild "
                    "keeps it as a character and joins this line and the next");
        // Editors count a bare line feed as a line end, so later findings in this piece belong to
        // the next line.
        ++at;
      }
    }
  }

  void Chapter(uint64_t at, std::string_view text) {
    size_t length = 0;
    const std::string_view stored = ChapterName(text, &length);
    // Leaves before the name is recorded, so that two empty names are not reported as duplicates.
    if (length == 0) {
      Problem(at, "empty chapter name: the chapter can only be found by its number");
      return;
    }
    // The name begins behind the form feed. length is that of the whole name, while stored is what
    // qbuild keeps of it.
    const std::string_view name = text.substr(1, length);
    if (length > kTitleCapacity)
      Problem(at, "chapter name " + Quoted(name) + " has " + std::to_string(length) +
                      " characters: qbuild keeps the first 20, " + Quoted(stored));
    // Compared as stored, so two long names that differ only after character 20 count as the same.
    // emplace keeps the first entry, and a third chapter of that name is also referred to the
    // first one's line.
    auto [it, fresh] = names_.emplace(std::string(stored), at);
    if (!fresh)
      Problem(at, "chapter name " + Quoted(stored) + " is also the name of the chapter "
                  "at line " + std::to_string(it->second));
  }

 public:
  // Where the problem of the first bare line feed stands.
  size_t first_bare_problem() const { return first_bare_problem_; }

 private:
  std::vector<SourceProblem>& problems_;
  // Has to stand before compiler_, which is constructed with it: members are initialized in the
  // order of their declaration.
  CountingOutput counted_;
  HelpCompiler compiler_;
  bool stopped_ = false;  // the compiler met a limit: qbuild stops there
  Utf8Look utf8_;
  bool open_ = false;
  // Says something only about the open line: CloseLine clears it, so that a new line is not taken
  // for a continuation.
  bool last_full_ = false;
  SourceLineSpan line_;
  uint64_t lines_ = 0;
  uint64_t bare_line_feeds_ = 0;
  uint64_t first_bare_line_feed_ = 0;
  // An index into the caller's vector, of use only when bare_line_feeds_ is not 0 and as long as
  // nothing is inserted or sorted before it.
  size_t first_bare_problem_ = 0;
  std::map<std::string, uint64_t> names_;
};

// The problems of the source's name: what qbuild makes of it.
void NameProblems(Platform& os, const std::string& name, Handle source,
                  std::vector<SourceProblem>* problems) {
  const QbuildNames names = QbuildOutputNames(name);
  if (names.name_cut)
    problems->push_back({0, "qbuild cuts the name to its first 8 bytes and writes " +
                                TerminalSafe(names.compiled) + " (and the scratch file " +
                                TerminalSafe(names.scratch) +
                                "), which another source may write too; qhelp build writes " +
                                TerminalSafe(DefaultCompiledName(name))});
  // Compared with the open source and not by name, so that another spelling or a link to the same
  // file is found too.
  for (const std::string* output : {&names.compiled, &names.scratch})
    if (os.SameFileAsHandle(source, output->c_str()))
      problems->push_back({0, "the source is qbuild's own output " + TerminalSafe(*output) +
                                  ": qbuild refuses it; give the source another name"});
}

}  // namespace

// Inside single quotes a shell takes everything literally except the quote itself. So each quote
// closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellWord(const std::string& name) {
  if (PlainName(name)) return name;
  std::string quoted = "'";
  for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ConvertCommand(const std::string& name) {
  // Any CRs at a line's end become one: CR LF stays CR LF.
  return "sed -i 's/\\r*$/\\r/' " + std::string(name[0] == '-' ? "-- " : "") + ShellWord(name);
}

std::string QbuildNamesNote(Platform& os, const std::string& name) {
  const QbuildNames names = QbuildOutputNames(name);
  std::string note = "qbuild writes " + TerminalSafe(names.compiled) +
                     " through the scratch file " + TerminalSafe(names.scratch);
  std::vector<std::string> existing;
  for (const std::string* output : {&names.compiled, &names.scratch})
  {
    EntryKind kind = EntryKind::kNone;
    // A lookup that fails counts as no file: the note then says less, but no error comes of it.
    if (os.Lookup(output->c_str(), &kind) == 0 && kind != EntryKind::kNone)
      existing.push_back(*output);
  }
  if (existing.size() == 1) note += "; it replaces the existing " + TerminalSafe(existing[0]);
  if (existing.size() == 2) note += "; it replaces both, which exist";
  return note;
}

namespace {

std::string Place(const CharacterPlace& at) {
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

std::string HexByte(char32_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
  return text;
}

// What the trial of the conversion found: the options of qhelp build that
// compile the file, or what stops them.
std::string Advice(const std::string& name, const ConversionTrial& trial) {
  // The order of the tests matters: invalid sequences and inner carriage returns are mended by no
  // option, so they are reported before any options are put together. Next comes a limit of the
  // compiler, and only a text that passes both gets commands.
  const ConversionCounts& counts = trial.counts;
  if (counts.invalid > 0 || counts.carriage_returns > 0) {
    std::string why;
    if (counts.invalid > 0)
      why = Counted(counts.invalid, "invalid UTF-8 sequence") + ", the first on " +
            Place(counts.first_invalid) + " (the byte " +
            HexByte(counts.first_invalid.c) + ")";
    if (counts.carriage_returns > 0)
      why += (why.empty() ? "" : ", and ") + Counted(counts.carriage_returns, "carriage return") +
             " inside a line";
    return "tried in memory: as UTF-8 text it does not convert: " + why +
           "; qhelp build --bytes compiles its bytes as qbuild does";
  }
  // Only the options that the trial made use of are named. With 3 characters transliterated and 1
  // replaced this gives --utf8 --translit --replace '?', where ShellWord quotes the question mark,
  // a wildcard to the shell.
  std::string options = "--utf8";
  if (counts.transliterated > 0) options += " --translit";
  if (counts.replaced > 0) options += " --replace " + ShellWord(std::string(1, kTrialReplacement));
  if (!trial.compiled.ok())
    return "tried in memory: as UTF-8 text it converts (" + options + "), but qbuild stops at "
           "line " + std::to_string(trial.compiled.editor_line) + ": " +
           std::string(LimitText(trial.compiled.stop));
  std::string advice = "tried in memory: as UTF-8 text it compiles with: " +
                       TerminalSafe("qhelp build " + options + " " + ShellWord(name));
  std::string done;
  if (counts.transliterated > 0) done = Counted(counts.transliterated, "character") + " transliterated";
  if (counts.replaced > 0)
    done += (done.empty() ? "" : ", ") + Counted(counts.replaced, "character") +
            " that no option converts replaced by " + kTrialReplacement + ", the first on " +
            Place(counts.first_untranslatable) + ": " +
            CharacterLabel(counts.first_untranslatable.c);
  if (!done.empty()) advice += " (" + done + ")";
  // The options without --utf8, with their leading space, so that they can follow "qhelp source"
  // directly. For help.txt the output is named help.cp437.txt.
  const std::string source_options = options.substr(std::string("--utf8").size());
  return advice + "; for qbuild, " +
         TerminalSafe("qhelp source" + source_options + " " + ShellWord(name) + " -o " +
                      ShellWord(ReplaceExtension(name, ".cp437.txt"))) +
         " writes it as a help source";
}

}  // namespace

// Findings do not make the check fail: the result is 0 with or without them, and otherwise the
// code of a failed open, read or restart. After such a failure problems may hold only part of the
// findings. library_failure may be null.
int CheckSource(Platform& os, const std::string& name, std::vector<SourceProblem>* problems,
                std::string* library_failure) {
  problems->clear();
  if (library_failure != nullptr) library_failure->clear();
  FileBytes file(os);
  if (int code = file.Open(name)) return code;
  // qbuild reads no standard input: its names are a file's.
  if (name != kStandardInputName) NameProblems(os, name, file.handle(), problems);
  // Marks where the findings about the name end. They stay true whatever the line ends are, so the
  // cut below spares them.
  const size_t file_problems = problems->size();
  RereadBytes source(os, file);
  SourceChecker checker(problems);
  SourceLineReader lines(source, kMaxLine);
  SourceLineView piece;
  int code = 0;
  for (;;) {
    const SourceLineReader::Result got = lines.Next(&piece, &code);
    if (got == SourceLineReader::Result::kEnd) break;
    if (got == SourceLineReader::Result::kError) return code;
    checker.Piece(piece);
  }
  // Needed before lines() is used, since the last line is counted only when it is closed. A file
  // of 10 lines with LF alone has 10 bare line feeds but is 1 line to qbuild, so 10 > 1 selects
  // the first branch; one stray line feed among 50 CR LF lines does not.
  checker.End();
  // More bare line feeds than CR line ends: the file has LF line ends, and
  // every other finding would be an echo of that.
  if (checker.bare_line_feeds() > checker.lines()) {
    problems->resize(file_problems);
    problems->push_back(
        {1, "the file has LF line ends (" + Counted(checker.bare_line_feeds(), "bare line feed") +
                "): qbuild needs CR LF, reads lines of up to 254 characters across them and "
                "finds no chapter after the first; convert it for qbuild with: " +
                TerminalSafe(ConvertCommand(name))});
  } else if (checker.bare_line_feeds() > 0) {
    // The index still fits here because the insertion and the sorting come later; moving them up
    // would attach the text to another finding.
    SourceProblem& first = (*problems)[checker.first_bare_problem()];
    first.message += "; the file mixes " + Counted(checker.bare_line_feeds(), "bare line feed") +
                     " with CR line ends: give every line CR LF with: " +
                     TerminalSafe(ConvertCommand(name));
  }
  const bool utf8 = checker.utf8().LooksLikeUtf8();
  if (utf8) problems->insert(problems->begin() + file_problems, {0, checker.utf8().Problem()});
  std::stable_sort(problems->begin(), problems->end(),
                   [](const SourceProblem& a, const SourceProblem& b) {
                     return a.line < b.line;
                   });
  // qhelp build reads such a file as a text: what would it make of it?
  if (utf8 || checker.bare_line_feeds() > 0) {
    // The check has read the source to its end, so the trial has to start again from the
    // beginning.
    if ((code = source.Restart()) != 0) return code;
    ConversionTrial trial;
    if ((code = TryConversion(source, &trial)) != 0) return code;
    if (!trial.library_failure.empty() && library_failure != nullptr)
      *library_failure = trial.library_failure;
    if (trial.library_failure.empty()) problems->push_back({0, Advice(name, trial)});
  }
  return 0;
}

}  // namespace qh
