/*
 * Replays a help source through BufReadLine and collects the places where its text would be split,
 * joined, cut or refused. CheckSource hands the pieces it reads to a SourceChecker, which joins
 * them back into lines to judge their length, and takes each piece as one line record to judge
 * chapters, limits and stray characters. End must follow the last piece, because the last line and
 * the limit of a source without chapters are settled there. Editor lines, used in the messages,
 * are counted apart from lines ended by CR.
 */
#include "qhelp/source_check.h"

#include <algorithm>
#include <map>

#include "bufio/buffile.h"
#include "compiler/line_packer.h"
#include "compiler/qbuild_driver.h"
#include "shared/index_entry.h"
#include "qhelp/display.h"

namespace qh {
namespace {

constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kLineFeed = 10;
// Kept in 64 bits, like the running total, so that the total can pass the limit and be compared
// instead of overflowing.
constexpr int64_t kMaxRecordBytes = INT32_MAX;

std::string Quoted(std::string_view text) { return "\"" + DisplayText(text) + "\""; }

// One line of the file as qbuild reads it: ended by CR (with or without
// LF) or by the end of the file, delivered in pieces of at most 254.
struct SourceLine {
  uint64_t first = 0;  // editor line where it starts
  size_t length = 0;
  // Leaves out the added empty line: a line of 508 characters has two full pieces and
  // gains_empty_line, so CloseLine counts 3 stored lines.
  size_t pieces = 0;
  bool gains_empty_line = false;
};

class SourceChecker {
 public:
  explicit SourceChecker(std::vector<SourceProblem>* problems) : problems_(*problems) {}

  // Takes the next line qbuild reads.
  void Piece(const ShortString& piece) {
    // A full piece leaves open whether its line goes on, so the next one decides: a line of 300
    // comes as 254 and 46, one of exactly 254 as 254 and 0. Lines are therefore closed one piece
    // late, or in End.
    const bool after_full = open_ && last_full_;
    if (after_full && piece.length == 0) {
      // A line that filled its last piece exactly: its CR now gives qbuild
      // an empty line of its own.
      line_.gains_empty_line = true;
      CloseLine();
      Record(piece, false);
      return;
    }
    if (!after_full) {
      if (open_) CloseLine();
      open_ = true;
      // Taken before Record runs, which moves editor_line_ on at bare line feeds; problems of the
      // whole line then name the place where it starts.
      line_ = SourceLine{editor_line_, 0, 0, false};
    }
    Record(piece, after_full);
    line_.length += piece.length;
    ++line_.pieces;
    last_full_ = piece.length == kMaxLine;
  }

  // A first stretch of more than 65535 lines is a problem only if no chapter line has followed, so
  // Record just notes the spot and the verdict falls here.
  void End() {
    if (open_) CloseLine();
    if (!limit_reported_ && chapter_number_ == 1 && chapter_lines_ > kMaxChapterLines)
      Problem(line_of_limit_, "qbuild stops: a source without chapter lines holds at "
                              "most 65535 lines");
  }

  uint64_t bare_line_feeds() const { return bare_line_feeds_; }
  uint64_t lines() const { return lines_; }

 private:
  void Problem(uint64_t line, std::string message) {
    problems_.push_back({line, std::move(message)});
  }

  void Limit(uint64_t line, const char* message) {
    if (limit_reported_) return;
    limit_reported_ = true;
    Problem(line, message);
  }

  void CloseLine() {
    open_ = false;
    last_full_ = false;
    ++lines_;
    ++editor_line_;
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
  void Record(const ShortString& piece, bool continued) {
    const uint64_t at = editor_line_;
    const std::string_view text = piece.view();
    // Judged per piece, not per line: a form feed that is character 255 of a long line opens the
    // second piece and so starts a chapter.
    const bool chapter = !text.empty() && text[0] == kFormFeed;
    if (chapter) {
      if (continued)
        Problem(at, "line over 254 characters: qbuild splits it before a form feed "
                    "and starts a chapter inside the line");
      Chapter(at, text);
    }
    // Chapter has just set the count to 0 for a chapter line, so that line is number 1 of its own
    // chapter.
    ++chapter_lines_;
    if (chapter_number_ > 1 && chapter_lines_ > kMaxChapterLines)
      Limit(at, "qbuild stops: too many lines in one chapter (at most 65535)");
    if (chapter_number_ == 1 && chapter_lines_ == kMaxChapterLines + 1)
      line_of_limit_ = at;
    uint8_t packed[kMaxRecord];
    // The 1 is the record's length byte, so even an empty line adds to the total.
    record_bytes_ += 1 + PackLine(piece.chars, piece.length, packed);
    if (record_bytes_ > kMaxRecordBytes)
      Limit(at, "qbuild stops: line records too large (at most 2147483647 bytes)");

    for (size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<uint8_t>(text[i]);
      if (c == kFormFeed && i > 0) {
        const bool after_lf = static_cast<uint8_t>(text[i - 1]) == kLineFeed;
        Problem(editor_line_, after_lf
                                  ? "form feed after a bare line feed: qbuild sees it "
                                    "inside a line and starts no chapter"
                                  : "form feed that is not the first character of its "
                                    "line: no chapter starts here");
      } else if (c == kLineFeed) {
        ++bare_line_feeds_;
        Problem(editor_line_, "bare line feed (no carriage return before it): qbuild "
                              "keeps it as a character and joins this line and the next");
        ++editor_line_;
      }
    }
  }

  void Chapter(uint64_t at, std::string_view text) {
    // The number starts at 1 for the text before the first chapter, so minus 1 it is the count of
    // chapter lines already seen: the 2427th trips this.
    if (chapter_number_ - 1 == kMaxChapters)
      Limit(at, "qbuild stops: too many chapters (at most 2426)");
    chapter_lines_ = 0;
    ++chapter_number_;
    const size_t blank = text.find(' ', 1);
    // The name runs from behind the form feed to the first blank: with INTRO as the first word the
    // blank is at index 6, which gives 5 characters. A blank right behind the form feed gives an
    // empty name.
    const std::string_view name = text.substr(1, blank == text.npos ? text.npos : blank - 1);
    if (name.empty()) {
      Problem(at, "empty chapter name: the chapter can only be found by its number");
      return;
    }
    const std::string_view stored = name.substr(0, kTitleCapacity);
    if (name.size() > kTitleCapacity)
      Problem(at, "chapter name " + Quoted(name) + " has " + std::to_string(name.size()) +
                      " characters: qbuild keeps the first 20, " + Quoted(stored));
    // Compared after the cut, so two names of 25 characters that share their first 20 collide.
    // emplace leaves an existing entry alone, hence a third duplicate also points to the first
    // one's line.
    auto [it, fresh] = names_.emplace(std::string(stored), at);
    if (!fresh)
      Problem(at, "chapter name " + Quoted(stored) + " is also the name of the chapter "
                  "at line " + std::to_string(it->second));
  }

  std::vector<SourceProblem>& problems_;
  bool open_ = false;
  bool last_full_ = false;
  SourceLine line_;
  uint64_t editor_line_ = 1;
  uint64_t lines_ = 0;
  uint64_t bare_line_feeds_ = 0;
  // qbuild's own counters, for its limits.
  uint32_t chapter_number_ = 1;
  uint32_t chapter_lines_ = 0;
  int64_t record_bytes_ = 0;
  uint64_t line_of_limit_ = 0;
  bool limit_reported_ = false;
  std::map<std::string, uint64_t> names_;
};

bool PlainName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-' || c == '/' || c == '+';
  }) && name[0] != '-';
}

}  // namespace

std::string ConvertCommand(const std::string& name) {
  std::string quoted;
  if (PlainName(name)) {
    quoted = name;
  } else {
    quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    // Without the two dashes sed would take such a name for an option.
    if (name[0] == '-') quoted = "-- " + quoted;
  }
  return "sed -i 's/$/\\r/' " + quoted;
}

int CheckSource(Platform& os, const std::string& name,
                std::vector<SourceProblem>* problems) {
  problems->clear();
  BufFile source;
  if (Status status = BufOpen(os, name.c_str(), kModeRead, source, kBufFileSize))
    return status;
  SourceChecker checker(problems);
  ShortString piece;
  int code = 0;
  for (;;) {
    Status status = BufReadLine(source, piece, kMaxLine);
    if (status == kStatusEof) break;
    if (status != kStatusOk) {
      code = status;
      break;
    }
    checker.Piece(piece);
  }
  BufClose(source);
  if (code != 0) return code;
  checker.End();
  // More bare line feeds than CR line ends: the file has LF line ends, and
  // every other finding would be an echo of that.
  if (checker.bare_line_feeds() > checker.lines()) {
    problems->clear();
    problems->push_back(
        {1, "the file has LF line ends (" + std::to_string(checker.bare_line_feeds()) +
                " bare line feeds): qbuild needs CR LF, reads lines of up to 254 "
                "characters across them and finds no chapter after the first; "
                "convert it with: " + TerminalSafe(ConvertCommand(name))});
  }
  // CloseLine reports at a line's start after Record may have reported further down, and End can
  // go far back. The stable sort keeps findings on one line in the order they were made.
  std::stable_sort(problems->begin(), problems->end(),
                   [](const SourceProblem& a, const SourceProblem& b) {
                     return a.line < b.line;
                   });
  return 0;
}

}  // namespace qh
