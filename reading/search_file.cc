// SearchFile: the sections a search goes through are read as runs of
// records. In a file as the compiler writes it, the sections follow one
// another in the file as they do in the index, each chapter's LineCount
// records ending where the next chapter begins; a run reads such sections
// from the first one's start as one block scan (block_scan.h), whose
// workers unpack and match the lines while the calling thread reads on,
// and it ends at the first block in order that holds a match. The workers
// check that each section begins where the one before it ends; where it
// does not (a damaged index), that section is read on its own, as
// ReadSection reads it, and a new run begins behind it. So the search finds
// what reading section after section finds, at the speed of MatchAll.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "decompiler/line_unpacker.h"
#include "qhelp/line_records.h"
#include "qhelp/search.h"
#include "reading/block_scan.h"
#include "reading/help_file_impl.h"

namespace qh {
namespace {

constexpr size_t kAllLines = SIZE_MAX;
// Backward, the sections are run in groups from the last one on: a small
// group first, so that a match close by is found at once, then larger ones.
constexpr uint64_t kFirstGroup = 32 * 1024;
constexpr uint64_t kMaxGroup = 16 * 1024 * 1024;

// The lines of a section that a search looks at: [first, end).
struct SectionLines {
  size_t section = 0;
  size_t first = 0;
  size_t end = 0;
};

// Sections read as one run of records from the first one's start.
struct Run {
  struct Part {
    size_t section;
    uint64_t index;     // of its line 0 among the run's records
    uint64_t position;  // where its records begin, as the index tells
  };
  std::vector<Part> parts;
  uint64_t skip = 0;           // lines of the first part before the first looked at
  uint64_t end = 0;            // the run's records end before this one
  uint64_t stop = UINT64_MAX;  // ... or before this position (the lines before the chapters)
};

// A match among a run's records.
struct Found {
  uint64_t index = 0;
  size_t begin = 0, end = 0;
};

// Lines the matcher could not match: how many, and the first one's error.
struct Failures {
  uint64_t lines = 0;
  int error = 0;

  void Add(int code, uint64_t n = 1) {
    if (n > 0 && error == 0) error = code;
    lines += n;
  }
  void Add(const Failures& more) { Add(more.error, more.lines); }
};

// What a worker found in one block of a run.
struct BlockFinding {
  std::optional<Found> first, last;
  bool ends = false;             // the run's records end in this block
  size_t broken = SIZE_MAX;      // a part that does not begin where the one before it ends
  Failures failed;               // the lines looked at that the matcher failed on
  Failures failed_after_last;    // of those, the ones behind the last match
};

// What a run found.
struct RunResult {
  std::optional<SearchHit> hit;  // the first match (forward) or the last (backward)
  // The first part that was not read as ReadSection reads it: the hit lies
  // before it, and it and the parts behind it are still to be searched.
  size_t broken = SIZE_MAX;
  // The lines it passed over that the matcher failed on: before the hit
  // (forward), behind it (backward), or all of them.
  Failures failed;
};

class Searcher {
 public:
  Searcher(HelpFile& file, const Matcher& matcher, unsigned threads)
      : file_(file), impl_(ImplOf(file)), matcher_(matcher),
        scan_(impl_.reader(), file.size() - static_cast<uint64_t>(file.records_at()), threads),
        findings_(scan_.slots()) {}

  // Searches lines [first, ...) of section a, the sections behind it and
  // lines [..., end) of section b (no further than the last section), in
  // the order of the index: the first match (forward) or the last.
  // Every line passed over that the matcher failed on, so far.
  const Failures& failed() const { return failed_; }

  int Stretch(size_t a, size_t first, size_t b, size_t end, bool backward,
              std::optional<SearchHit>* hit) {
    const std::vector<SectionLines> chapters = ChapterLines(a, first, b, end);
    const SectionLines preface{0, first, b == 0 ? end : kAllLines};
    const bool with_preface = a == 0 && first < preface.end &&
                              static_cast<uint64_t>(file_.records_at()) < impl_.PrefaceEnd();
    if (!backward) {
      if (with_preface)
        if (int code = Preface(preface, false, hit); code != 0 || *hit) return code;
      return Forward(chapters, hit);
    }
    if (int code = Backward(chapters, hit); code != 0 || *hit) return code;
    return with_preface ? Preface(preface, true, hit) : 0;
  }

 private:
  // The chapters of the stretch that have lines to look at.
  std::vector<SectionLines> ChapterLines(size_t a, size_t first, size_t b, size_t end) const {
    std::vector<SectionLines> lines;
    const std::vector<Chapter>& chapters = file_.chapters();
    for (size_t k = std::max<size_t>(a, 1); k <= b; ++k) {
      const Chapter& c = chapters[k - 1];
      const size_t from = k == a ? first : 0;
      const size_t to = std::min<size_t>(c.line_count, k == b ? end : kAllLines);
      if (c.inside && from < to) lines.push_back({k, from, to});
    }
    return lines;
  }

  uint64_t Position(const SectionLines& lines) const {
    return file_.chapters()[lines.section - 1].position;
  }

  int Forward(const std::vector<SectionLines>& chapters, std::optional<SearchHit>* hit) {
    for (size_t i = 0; i < chapters.size();) {
      RunResult run;
      const int code = RunChapters(chapters, i, chapters.size(), false, &run);
      failed_.Add(run.failed);
      if (code != 0 || run.hit) {
        *hit = run.hit;
        return code;
      }
      if (run.broken == SIZE_MAX) return 0;
      if (int code = ReadOnItsOwn(chapters[run.broken], false, hit); code != 0 || *hit)
        return code;
      i = run.broken + 1;
    }
    return 0;
  }

  int Backward(const std::vector<SectionLines>& chapters, std::optional<SearchHit>* hit) {
    uint64_t group = kFirstGroup;
    for (size_t to = chapters.size(); to > 0;) {
      const uint64_t end = impl_.RecordsEnd(Position(chapters[to - 1]));
      size_t from = to - 1;
      while (from > 0 && Position(chapters[from - 1]) <= end &&
             end - Position(chapters[from - 1]) <= group)
        --from;
      group = std::min(group * 4, kMaxGroup);
      RunResult run;
      if (int code = RunChapters(chapters, from, to, true, &run)) return code;
      failed_.Add(run.failed);
      // The parts behind a break come first going backward.
      for (size_t k = to; run.broken != SIZE_MAX && k-- > run.broken;)
        if (int code = ReadOnItsOwn(chapters[k], true, hit); code != 0 || *hit) return code;
      if (run.hit) {
        *hit = run.hit;
        return 0;
      }
      to = from;
    }
    return 0;
  }

  // The lines before the first chapter: a run that ends where they do.
  int Preface(const SectionLines& lines, bool backward, std::optional<SearchHit>* hit) {
    Run run;
    run.parts.push_back({0, 0, static_cast<uint64_t>(file_.records_at())});
    run.skip = lines.first;
    run.end = lines.end;
    run.stop = impl_.PrefaceEnd();
    RunResult result;
    const int code = Scan(run, run.stop, true, backward, &result);
    failed_.Add(result.failed);
    *hit = result.hit;
    return code;
  }

  // Chapters [from, to) of the list as one run.
  int RunChapters(const std::vector<SectionLines>& chapters, size_t from, size_t to,
                  bool backward, RunResult* result) {
    Run run;
    uint64_t index = 0;
    for (size_t k = from; k < to; ++k) {
      const Chapter& c = file_.chapters()[chapters[k].section - 1];
      run.parts.push_back({chapters[k].section, index, c.position});
      index += c.line_count;
    }
    run.skip = chapters[from].first;
    run.end = run.parts.back().index + chapters[to - 1].end;
    const int code =
        Scan(run, impl_.RecordsEnd(run.parts.back().position), false, backward, result);
    if (result->broken != SIZE_MAX) result->broken += from;
    return code;
  }

  // Scans a run, reading nothing behind stop while it lies ahead (and
  // nothing at all there when the run ends at stop).
  int Scan(const Run& run, uint64_t stop, bool ends_at_stop, bool backward, RunResult* result) {
    std::optional<Found> found;
    size_t broken = SIZE_MAX;
    ScanStretch stretch;
    stretch.from = run.parts.front().position;
    stretch.records = run.end;
    stretch.stop = stop;
    stretch.ends_at_stop = ends_at_stop;
    ScanEnd how;
    const int code = scan_.Run(
        stretch,
        [&](size_t slot, const RecordBlock& block) {
          FindInBlock(run, block, backward, findings_[slot]);
        },
        [&](size_t slot, const RecordBlock&) {
          const BlockFinding& f = findings_[slot];
          if (!backward) result->failed.Add(f.failed);
          if (!backward && f.first) {
            found = f.first;
            return false;
          }
          if (backward && f.last) result->failed = Failures{};
          if (backward) result->failed.Add(f.last ? f.failed_after_last : f.failed);
          if (f.last) found = f.last;
          if (f.broken != SIZE_MAX) {
            broken = f.broken;
            return false;
          }
          return !f.ends;
        },
        &how);
    if (!backward && found) {
      // A match before a read that failed is found all the same.
      result->hit = HitOf(run, *found);
      return 0;
    }
    if (code != 0) return code;
    if (!how.stopped && how.records < run.end) {
      // The file ends before the run: the parts whose first record it
      // does not hold are read on their own, and a record that it cuts
      // off is a line, with nothing in it.
      const uint64_t at = how.records;
      auto unread = std::lower_bound(run.parts.begin() + 1, run.parts.end(), at,
                                     [](const Run::Part& p, uint64_t n) { return p.index < n; });
      if (unread != run.parts.end()) broken = static_cast<size_t>(unread - run.parts.begin());
      if (how.cut && at >= run.skip && how.cut_record.position < run.stop &&
          (unread == run.parts.end() || at < unread->index)) {
        const MatchResult cut = matcher_.Find(std::string_view(), 0);
        if (cut.matched()) {
          if (backward) result->failed = Failures{};
          found = Found{at, cut.begin, cut.end};
        } else if (cut.failed()) {
          result->failed.Add(cut.error);
        }
      }
    }
    if (found) result->hit = HitOf(run, *found);
    result->broken = broken;
    return 0;
  }

  // Unpacks and matches the lines of a block that the run looks at, and
  // checks that each part begins where the one before it ends.
  void FindInBlock(const Run& run, const RecordBlock& block, bool backward,
                   BlockFinding& out) const {
    out = BlockFinding{};
    uint8_t text[kMaxText];
    auto next = std::lower_bound(run.parts.begin() + 1, run.parts.end(), block.number,
                                 [](const Run::Part& p, uint64_t n) { return p.index < n; });
    size_t at = 0;
    for (size_t i = 0; i < block.count; ++i) {
      const uint64_t index = block.number + i;
      const uint64_t position = block.position + at;
      if (index >= run.end || position >= run.stop) {
        out.ends = true;
        return;
      }
      if (next != run.parts.end() && next->index == index) {
        if (next->position != position) {
          out.broken = static_cast<size_t>(next - run.parts.begin());
          return;
        }
        ++next;
      }
      const uint8_t* record = block.bytes.data() + at;
      at += 1 + record[0];
      if (index < run.skip) continue;
      const size_t n = UnpackLine(record + 1, record[0], text);
      const MatchResult r = matcher_.Find(std::string_view(reinterpret_cast<const char*>(text), n), 0);
      if (r.failed()) {
        out.failed.Add(r.error);
        out.failed_after_last.Add(r.error);
      }
      if (!r.matched()) continue;
      out.last = Found{index, r.begin, r.end};
      out.failed_after_last = Failures{};
      if (!out.first) out.first = out.last;
      if (!backward) return;
    }
  }

  static SearchHit HitOf(const Run& run, const Found& found) {
    auto part = std::upper_bound(run.parts.begin(), run.parts.end(), found.index,
                                 [](uint64_t n, const Run::Part& p) { return n < p.index; });
    --part;
    return {{part->section, static_cast<size_t>(found.index - part->index)}, found.begin,
            found.end};
  }

  // One section's lines, read as ReadSection reads them.
  int ReadOnItsOwn(const SectionLines& lines, bool backward, std::optional<SearchHit>* hit) {
    Failures failed;
    const int code = file_.ReadSection(lines.section, lines.first, [&](const Line& line) {
      if (line.number >= lines.end) return false;
      const MatchResult r = matcher_.Find(line.bytes, 0);
      if (r.failed()) failed.Add(r.error);
      if (!r.matched()) return true;
      *hit = SearchHit{{line.section, line.number}, r.begin, r.end};
      if (backward) failed = Failures{};  // only those behind the last match count
      return backward;
    });
    failed_.Add(failed);
    return code;
  }

  HelpFile& file_;
  HelpFileImpl& impl_;
  const Matcher& matcher_;
  BlockScan scan_;
  std::vector<BlockFinding> findings_;  // per slot of the scan
  Failures failed_;
};

}  // namespace

int SearchFile(HelpFile& file, const Matcher& matcher, TextPlace from, Direction direction,
               bool wrap, SearchHit* hit, bool* found, unsigned threads, MatchTrouble* trouble) {
  *found = false;
  if (trouble != nullptr) *trouble = MatchTrouble{};
  const size_t last = file.chapters().size();  // the last section
  const size_t s = from.section, l = from.line;
  Searcher search(file, matcher, threads);
  std::optional<SearchHit> got;
  auto done = [&](int code) {
    const Failures& failed = search.failed();
    if (code == 0 && failed.lines > 0) {
      if (trouble == nullptr) return kErrMatchFailed;
      *trouble = {failed.lines, failed.error};
    }
    if (code == 0 && got) {
      *hit = *got;
      *found = true;
    }
    return code;
  };
  if (direction == Direction::kForward) {
    // The lines after `from` to the end of the file, then (wrapped) those
    // from the top of the file to `from`.
    if (s <= last)
      if (int code = search.Stretch(s, l + 1, last, kAllLines, false, &got); code != 0 || got)
        return done(code);
    if (!wrap) return done(0);
    if (s > last) return done(search.Stretch(0, 0, last, kAllLines, false, &got));
    return done(search.Stretch(0, 0, s, l == SIZE_MAX ? kAllLines : l + 1, false, &got));
  }
  // Backward: the lines before `from` back to the top, then (wrapped)
  // those from the end of the file back to `from`.
  const int code = s > last ? search.Stretch(0, 0, last, kAllLines, true, &got)
                            : search.Stretch(0, 0, s, l, true, &got);
  if (code != 0 || got || !wrap) return done(code);
  if (s < last)
    if (int more = search.Stretch(s + 1, 0, last, kAllLines, true, &got); more != 0 || got)
      return done(more);
  if (s <= last) return done(search.Stretch(s, l, s, kAllLines, true, &got));
  return done(0);
}

}  // namespace qh
