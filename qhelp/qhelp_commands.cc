/*
 * Carries out list, show, verify and check, turning what each finds into text and an exit code.
 * List and show open the file and read its index themselves, then print from it; verify and check
 * leave the examination to VerifyHelpFile and CheckSource and format the answer. Problems that
 * verify and check find are results and go to io.Out, while other complaints go to io.Message. A
 * failure to open or read gives kQhelpTrouble, damage or an absent chapter gives kQhelpProblems,
 * and whatever was printed before either stays printed.
 */
#include "qhelp/qhelp_commands.h"

#include <cstring>
#include <vector>

#include "decompiler/line_unpacker.h"
#include "reading/cp437.h"
#include "reading/help_file.h"
#include "qhelp/qhelp_driver.h"
#include "qhelp/source_check.h"
#include "reading/verify.h"

namespace qh {
namespace {

std::string Describe(int code) { return ErrorText(code); }

int CannotRead(Streams& io, const std::string& file, int code) {
  io.Message(file + ": cannot read: " + Describe(code));
  return kQhelpTrouble;
}

int CannotOpen(Streams& io, const std::string& file, int code) {
  io.Message(file + ": cannot open: " + Describe(code));
  return kQhelpTrouble;
}

// "1 chapter", "2 chapters".
std::string Counted(size_t n, const std::string& thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The caller gives the columns text takes on screen, since UTF-8 can have more bytes than columns:
// a line-drawing character followed by "box" is 4 columns but 6 bytes, and at width 20 it gets 16
// blanks, not 14.
std::string PadRight(std::string text, size_t columns, size_t width) {
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

// Counts bytes, which suits the digits and ASCII headings it is given. Longer text is kept whole
// and widens its row.
std::string PadLeft(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The first chapter called name (cut to 20 characters, as qbuild cuts
// names), and in *count how many are; 0 when none is.
size_t FirstNamed(const HelpIndex& index, std::string_view name, size_t* count) {
  name = name.substr(0, kTitleCapacity);
  size_t first = 0;
  *count = 0;
  for (size_t k = 1; k <= index.chapters.size(); ++k) {
    if (index.chapters[k - 1].title() != name) continue;
    // k counts from 1, which leaves 0 free to mean no match yet. The loop goes on after a match to
    // finish the count.
    if (first == 0) first = k;
    ++*count;
  }
  return first;
}

// The entry a chapter argument names: "#N" by number, else by name, also
// tried in code page 437 for a name typed in UTF-8. 0 when there is none.
size_t FindChapter(const HelpIndex& index, const std::string& chapter, size_t* same_name) {
  *same_name = 0;
  // A lone "#", or one followed by anything but digits such as "#1a", is looked up as a name.
  if (chapter.size() > 1 && chapter[0] == '#' &&
      chapter.find_first_not_of("0123456789", 1) == std::string::npos) {
    // Leaves at most nine digits for stoul, so the value fits in 32 bits and stoul cannot throw.
    // "#99999999999" has 12 characters and stops here.
    if (chapter.size() > 10) return 0;
    const size_t k = std::stoul(chapter.substr(1));
    // *same_name stays 0 on this path, so ShowCommand prints no note about other chapters of the
    // same name.
    return k >= 1 && k <= index.chapters.size() ? k : 0;
  }
  size_t k = FirstNamed(index, chapter, same_name);
  std::string typed;
  // The bytes as typed are tried first. A name that converts to itself, such as plain ASCII, is
  // not searched for twice.
  if (k == 0 && Utf8ToCp437(chapter, &typed) && typed != chapter)
    k = FirstNamed(index, typed, same_name);
  return k;
}

}  // namespace

void Streams::Message(std::string_view text) {
  // Results may still sit in a buffer; without this flush a message could overtake them when both
  // streams end at one terminal.
  os.ConsoleFlush();
  errors.ConsoleWrite("qhelp: ");
  errors.ConsoleWrite(text);
  errors.ConsoleWrite("\n");
  errors.ConsoleFlush();
}

int ListCommand(Streams& io, const std::string& file) {
  HelpFileReader reader(io.os);
  if (int code = reader.Open(file)) return CannotOpen(io, file, code);
  HelpIndex index;
  IndexState state;
  if (int code = ReadHelpIndex(reader, &index, &state)) return CannotRead(io, file, code);
  // Prints in stages, so that a damaged file still shows what can be known: nothing on standard
  // output when even the header is short, size and format tag when the header's Offset is bad, and
  // otherwise the table too.
  if (state == IndexState::kTooShort) {
    io.Message(file + ": not a compiled help file: " + std::to_string(reader.size()) +
               " bytes, shorter than its header entry (27 bytes)");
    return kQhelpProblems;
  }
  const IndexEntry& header = index.header;
  // Affects the format tag line alone: a file without the tag whose index is sound is still listed
  // in full with exit 0.
  const bool tagged = header.title() == kFormatTag;
  io.Out("file          " + file + "\n");
  io.Out("size          " + std::to_string(reader.size()) + " bytes\n");
  io.Out(std::string("format tag    ") +
         (tagged ? "present" : "absent: an unfinished file") + "\n");
  if (state == IndexState::kBadOffset) {
    io.Message(file + ": " + HeaderOffsetProblem(header.Offset, reader.size()) +
               "; the chapters cannot be listed (qhelp verify tells more)");
    return kQhelpProblems;
  }
  const size_t n = index.chapters.size();
  io.Out("entries       " + std::to_string(n + 1) + ": the header and " +
         Counted(n, "chapter") + "\n");
  io.Out("records at    " + std::to_string(header.Offset) + "\n");
  io.Out("header lines  " + std::to_string(header.LineCount) + "\n");
  if (n == 0) return kQhelpOk;
  io.Out("\n" + PadLeft("#", 5) + "  " + PadRight("chapter", 7, 20) + " " +
         PadLeft("offset", 11) + " " + PadLeft("lines", 6) + "\n");
  for (size_t k = 1; k <= n; ++k) {
    const IndexEntry& e = index.chapters[k - 1];
    io.Out(PadLeft(std::to_string(k), 5) + "  " +
           PadRight(Cp437ToUtf8(e.title()), e.title().size(), 20) + " " +
           PadLeft(std::to_string(e.Offset), 11) + " " +
           PadLeft(std::to_string(e.LineCount), 6) + "\n");
  }
  return kQhelpOk;
}

int ShowCommand(Streams& io, const std::string& file, const std::string& chapter,
                bool raw) {
  HelpFileReader reader(io.os);
  if (int code = reader.Open(file)) return CannotOpen(io, file, code);
  HelpIndex index;
  IndexState state;
  if (int code = ReadHelpIndex(reader, &index, &state)) return CannotRead(io, file, code);
  if (state != IndexState::kSound) {
    io.Message(file + ": its index cannot be read (qhelp verify tells more)");
    return kQhelpProblems;
  }
  size_t same_name = 0;
  const size_t k = FindChapter(index, chapter, &same_name);
  if (k == 0) {
    io.Message(file + ": no chapter \"" + chapter + "\" (" +
               std::to_string(index.chapters.size()) +
               " chapters; qhelp list shows them)");
    return kQhelpProblems;
  }
  if (same_name > 1)
    io.Message(file + ": " + std::to_string(same_name) + " chapters have this name; "
               "showing the first, #" + std::to_string(k));
  const IndexEntry& entry = index.chapters[k - 1];
  // Chapter offsets count from the first line record, not from the start of the file: with records
  // at 162 and an offset of 18, the chapter starts at byte 180. The sum is made in 64 bits so that
  // two large offsets cannot overflow it.
  const int64_t start = static_cast<int64_t>(index.header.Offset) + entry.Offset;
  // A start equal to the file size is refused too, as no byte is left there to read.
  if (entry.Offset < 0 || start >= static_cast<int64_t>(reader.size())) {
    io.Message(file + ": chapter #" + std::to_string(k) + " lies outside the file");
    return kQhelpProblems;
  }
  if (int code = reader.Seek(static_cast<uint32_t>(start))) return CannotRead(io, file, code);
  ShortString record, line;
  std::string out;
  // The index alone says how many records belong to the chapter. Each line goes out before the
  // next is read, so a cut file still shows the lines ahead of the cut.
  for (unsigned i = 0; i < entry.LineCount; ++i) {
    HelpFileReader::Next next;
    if (int code = reader.ReadRecord(record, &next)) return CannotRead(io, file, code);
    if (next != HelpFileReader::Next::kRecord) {
      io.Message(file + ": chapter #" + std::to_string(k) + " is cut off by the end of "
                 "the file after " + std::to_string(i) + " of its " +
                 std::to_string(entry.LineCount) + " lines");
      return kQhelpProblems;
    }
    UnpackLine(record, line);
    out.clear();
    if (raw) {
      out.append(line.view());
      out += "\r\n";
    } else {
      // Control codes are converted like other bytes: the form feed that opens a chapter comes out
      // as the female sign, where raw keeps the byte itself.
      for (size_t c = 0; c < line.length; ++c) AppendCp437AsUtf8(out, line.chars[c]);
      out += '\n';
    }
    io.Out(out);
  }
  return kQhelpOk;
}

int VerifyCommand(Streams& io, const std::string& file) {
  VerifyResult result;
  const int code = VerifyHelpFile(io.os, file, &result);
  // The problems are printed before code is looked at, so those found ahead of a read failure are
  // not lost; the exit code is then still kQhelpTrouble.
  for (const FileProblem& p : result.problems)
    io.Out(file + ": byte " + std::to_string(p.position) + ": " + p.message + "\n");
  if (result.more_record_problems > 0)
    io.Out(file + ": and " + std::to_string(result.more_record_problems) +
           " more damaged line records\n");
  if (code != 0) return CannotRead(io, file, code);
  // The problems that were only counted must be added in, or the total would fall short of the
  // real number.
  const size_t total = result.problems.size() + result.more_record_problems;
  if (total > 0) {
    io.Out(file + ": damaged: " + Counted(total, "problem") + "\n");
    return kQhelpProblems;
  }
  io.Out(file + ": sound: " + Counted(result.chapters, "chapter") + ", " +
         Counted(result.records, "line record") + "\n");
  return kQhelpOk;
}

int CheckCommand(Streams& io, const std::string& source) {
  std::vector<SourceProblem> problems;
  const int code = CheckSource(io.os, source, &problems);
  for (const SourceProblem& p : problems)
    io.Out(source + ":" + std::to_string(p.line) + ": " + p.message + "\n");
  // As in VerifyCommand, a failure outranks the problems already printed. A source that cannot be
  // opened is reported here too.
  if (code != 0) return CannotRead(io, source, code);
  if (!problems.empty()) return kQhelpProblems;
  io.Out(source + ": no problems found\n");
  return kQhelpOk;
}

}  // namespace qh
