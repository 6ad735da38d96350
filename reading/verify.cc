/*
 * Checks a compiled help file and gathers what is wrong with it as messages tied to byte
 * positions; the return code is kept for failures to open or read. Verifier::Run reads the index,
 * gives up early if the header cannot lead to the records, then walks the records once and
 * compares the chapter entries with what the walk found. The walk must come first, since it fills
 * the landings, the end of the records and the record count that the comparison uses. Problems are
 * sorted by position at the end.
 */
#include "qhelp/verify.h"

#include <algorithm>

#include "platform/posix_platform.h"
#include "reading/cp437.h"
#include "reading/help_file.h"
#include "reading/record_check.h"
#include "support/counted.h"

namespace qh {
namespace {

// Positions within one index entry: the title length byte, then 20 bytes of title, Offset at 21
// and LineCount at 25.
constexpr uint64_t kTitleAt = 0;
constexpr uint64_t kOffsetAt = 21;
constexpr uint64_t kLineCountAt = 25;

// k counts from 1, as the chapter entries do after the header entry.
std::string Chapter(size_t k, const IndexEntry& entry) {
  return "chapter " + std::to_string(k) + " \"" + Cp437ToUtf8(entry.title()) + "\"";
}

std::string Bytes(uint64_t n) { return Counted(n, "byte"); }

// Where the records of one chapter entry start, learnt by walking the
// records.
struct Landing {
  // Stays false for an Offset that is negative, inside a record or past the last one; ordinal
  // means something only when this is true.
  bool on_record = false;
  size_t ordinal = 0;  // number of the record it lands on (from 0)
};

// Serves one file: Run once, then Finish. It writes into the caller's result through a reference,
// so the result must outlive it.
class Verifier {
 public:
  Verifier(Platform& os, VerifyResult* result) : file_(os), result_(*result) {}

  // Returns nonzero only if opening or reading fails. Damage goes into the result and still
  // returns 0.
  int Run(const std::string& name) {
    if (int code = file_.Open(name)) return code;
    IndexState state;
    if (int code = ReadHelpIndex(file_, &index_, &state)) return code;
    if (state == IndexState::kTooShort) {
      Problem(0, "the file is " + std::to_string(file_.size()) +
                     " bytes long, shorter than its header entry (27 bytes)");
      return 0;
    }
    const IndexEntry& header = index_.header;
    if (header.TitleLength > kTitleCapacity) {
      // A text, say: its first bytes are no index entry, and all else that
      // could be said of them would be an echo of that.
      Problem(kTitleAt, "not a compiled help file: its first bytes are no index entry (a title "
                        "length of " + std::to_string(header.TitleLength) + ", at most 20)");
      return 0;
    }
    if (header.title() != kFormatTag)
      Problem(kTitleAt, "no format tag \"" + std::string(kFormatTag) + "\"" +
                            (header.Offset == -1
                                 ? ": an unfinished file (qbuild stopped before it wrote the "
                                   "header; the first entry is still the one that counts the "
                                   "lines before the first chapter)"
                                 : ""));
    // Without a usable Offset neither the number of entries nor the start of the records is known,
    // so nothing further can be checked.
    if (state == IndexState::kBadOffset) {
      Problem(kOffsetAt, HeaderOffsetProblem(header.Offset, file_.size()));
      return 0;
    }
    result_.chapters = index_.chapters.size();
    // The header is entry 0, so chapter k starts at k * kEntrySize: chapter 2 at 54. A bad title
    // length does not stop the check, as the records are found without it.
    for (size_t k = 1; k <= index_.chapters.size(); ++k) {
      const IndexEntry& e = index_.chapters[k - 1];
      if (e.TitleLength > kTitleCapacity)
        Problem(k * kEntrySize + kTitleAt,
                Chapter(k, e) + ": title length " + std::to_string(e.TitleLength) +
                    " (at most 20)");
    }
    if (int code = WalkRecords()) return code;
    CheckChapters();
    return 0;
  }

  void Finish() {
    // Record problems are found before chapter problems, though the index lies earlier in the
    // file. The stable sort keeps problems at one position in the order they were found.
    std::stable_sort(result_.problems.begin(), result_.problems.end(),
                     [](const FileProblem& a, const FileProblem& b) {
                       return a.position < b.position;
                     });
  }

 private:
  void Problem(uint64_t position, std::string message) {
    result_.problems.push_back({position, std::move(message)});
  }

  // Keeps a badly damaged file from flooding the list: past kMaxRecordProblems the problems are
  // only counted.
  void RecordProblem(uint64_t position, std::string message) {
    if (record_problems_++ < kMaxRecordProblems)
      Problem(position, std::move(message));
    else
      ++result_.more_record_problems;
  }

  // Reads every record from the header's Offset on, checks each, and finds
  // the record each chapter entry lands on.
  int WalkRecords() {
    const uint32_t first = static_cast<uint32_t>(index_.header.Offset);
    landings_.assign(index_.chapters.size(), Landing{});
    // Chapter entries by Offset, so that one pass over the records serves
    // them all.
    std::vector<size_t> by_offset(index_.chapters.size());
    // Holds chapter indexes, not Offsets, so that a landing can be stored under its own chapter
    // whatever order the Offsets are in.
    for (size_t i = 0; i < by_offset.size(); ++i) by_offset[i] = i;
    std::stable_sort(by_offset.begin(), by_offset.end(), [this](size_t a, size_t b) {
      return index_.chapters[a].Offset < index_.chapters[b].Offset;
    });
    size_t pending = 0;
    if (int code = file_.Seek(first)) return code;
    uint64_t at = 0;  // from the first record
    size_t ordinal = 0;
    ShortString record;
    for (;;) {
      // Passes over Offsets that no record start can match any more: negative ones, or ones inside
      // the record just read. With records at 0 and 4, an Offset of 2 is dropped here when at is
      // 4, and its landing stays false.
      while (pending < by_offset.size() &&
             index_.chapters[by_offset[pending]].Offset < static_cast<int64_t>(at))
        ++pending;
      HelpFileReader::Next next;
      if (int code = file_.ReadRecord(record, &next)) return code;
      if (next == HelpFileReader::Next::kEnd) break;
      // A loop, because several chapters may hold the same Offset; each of them lands on this
      // record.
      while (pending < by_offset.size() &&
             index_.chapters[by_offset[pending]].Offset == static_cast<int64_t>(at)) {
        landings_[by_offset[pending]] = {true, ordinal};
        ++pending;
      }
      const uint64_t position = first + at;
      if (next == HelpFileReader::Next::kCut) {
        // The length byte counts too: a record at 100 with length 10 needs 111 bytes, so a file of
        // 108 is 3 short.
        const uint64_t missing = position + 1 + record.length - file_.size();
        RecordProblem(position, "line record " + std::to_string(ordinal + 1) + " (" +
                                    Bytes(record.length) +
                                    ") is cut off by the end of the file, " +
                                    Bytes(missing) + " short");
        // Neither at nor ordinal moves past a cut record, so it is not counted and records_end_ is
        // its start. A chapter that points to it is then reported as outside the records.
        break;
      }
      const RecordCheck check = CheckRecord(record.chars, record.length);
      if (check.damage != RecordDamage::kNone)
        RecordProblem(position, "line record " + std::to_string(ordinal + 1) + ": " +
                                    DescribeDamage(check, record.length));
      // One length byte plus the characters.
      at += 1 + record.length;
      ++ordinal;
    }
    records_end_ = at;
    result_.records = ordinal;
    return 0;
  }

  void CheckChapters() {
    const auto& chapters = index_.chapters;
    const size_t n = chapters.size();
    bool all_land = true;
    for (size_t k = 1; k <= n; ++k) {
      const IndexEntry& e = chapters[k - 1];
      const uint64_t entry_at = k * kEntrySize;
      const std::string what = Chapter(k, e) + ": Offset " + std::to_string(e.Offset);
      bool sound = true;
      // Offsets count from the first record, as records_end_ does, so the two compare directly.
      if (e.Offset < 0 || static_cast<uint64_t>(e.Offset) >= records_end_) {
        Problem(entry_at + kOffsetAt,
                what + " lies outside the line records, which end at " +
                    std::to_string(records_end_));
        sound = false;
      } else if (!landings_[k - 1].on_record) {
        Problem(entry_at + kOffsetAt,
                what + " does not land on the start of a line record");
        sound = false;
      }
      // Tested apart from the landing, so one chapter can be reported for both. Equal Offsets
      // count as not increasing.
      if (k > 1 && e.Offset <= chapters[k - 2].Offset) {
        Problem(entry_at + kOffsetAt, what + " does not increase (chapter " +
                                          std::to_string(k - 1) + " has " +
                                          std::to_string(chapters[k - 2].Offset) + ")");
        sound = false;
      }
      if (!sound) all_land = false;
    }
    // Line counts can only be matched against records when every chapter
    // lands on its own record, in order.
    if (all_land) {
      // A chapter runs from its own record up to the next chapter's, or to the last record. With
      // landings 1 and 3 among 6 records, chapter 1 has 3 - 1 = 2 lines and chapter 2 has 6 - 3 =
      // 3.
      for (size_t k = 1; k <= n; ++k) {
        const size_t end = k < n ? landings_[k].ordinal : result_.records;
        const size_t lines = end - landings_[k - 1].ordinal;
        const IndexEntry& e = chapters[k - 1];
        if (e.LineCount != lines)
          Problem(k * kEntrySize + kLineCountAt,
                  Chapter(k, e) + ": LineCount " + std::to_string(e.LineCount) +
                      ", but " + Counted(lines, "line record") + (lines == 1 ? " lies" : " lie") +
                      " between it and " +
                      (k < n ? "the next chapter" : "the end of the file"));
      }
    }
    const IndexEntry& header = index_.header;
    // The header repeats the last chapter's LineCount; with no chapters it counts all the records
    // instead. Both are compared even when some chapters did not land.
    if (n > 0 && header.LineCount != chapters[n - 1].LineCount)
      Problem(kLineCountAt, "header LineCount " + std::to_string(header.LineCount) +
                                " is not the last chapter's (" +
                                std::to_string(chapters[n - 1].LineCount) + ")");
    if (n == 0 && header.LineCount != result_.records)
      Problem(kLineCountAt, "header LineCount " + std::to_string(header.LineCount) +
                                ", but the file holds " +
                                Counted(result_.records, "line record"));
  }

  HelpFileReader file_;
  VerifyResult& result_;
  HelpIndex index_;
  std::vector<Landing> landings_;
  uint64_t records_end_ = 0;
  size_t record_problems_ = 0;
};

}  // namespace

// Clears the result first, so one can be used again. Finish runs even after a failed Run, so
// problems found before the failure are in order too.
int VerifyHelpFile(Platform& os, const std::string& name, VerifyResult* result) {
  *result = VerifyResult{};
  Verifier verifier(os, result);
  const int code = verifier.Run(name);
  verifier.Finish();
  return code;
}

int VerifyHelpFile(const std::string& name, VerifyResult* result) {
  PosixPlatform os;
  return VerifyHelpFile(os, name, result);
}

}  // namespace qh
