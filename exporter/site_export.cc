#include "exporter/site_export.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "exporter/piped_sink.h"
#include "exporter/site_format.h"
#include "qhelp/links.h"
#include "qhelp/titles.h"
#include "support/ordered_fetch.h"
#include "support/usable_cores.h"

namespace qh {
namespace {

// Text is handed to the sink in pieces of about this size.
constexpr size_t kPiece = 256 * 1024;
// Pages written at once, at most: creating a page waits on the folder, and
// meanwhile the other lanes fill theirs.
constexpr size_t kPageLanes = 3;

// A chapter is read and rendered in runs of this many lines, each by one
// worker: a run's records are at most 64 KiB and its text a few times
// that, so that what is in flight does not grow with the chapters.
constexpr size_t kRunLines = 256;
// A chapter whose records take no more than this many bytes a line, as far
// as the index tells, is read in runs four times as long: most chapters are
// then one run, which needs no pass over the chapter to find where the
// runs begin, and the runs go from worker to writer a quarter as often.
constexpr uint64_t kShortRecords = 64;
constexpr size_t kLongRunLines = 4 * kRunLines;
// A run's text stops growing at what a run of kRunLines lines can reach:
// the lines after it are rendered by the writer (a chapter that the index
// misleads, whose lines are longer than it tells).
constexpr size_t kRunText = 512 * 1024;

// Where the runs of a chapter of several runs begin: found once, by the
// first of them to be read, so that no run walks the lines before it.
struct RunStarts {
  std::once_flag found;
  int error = 0;
  std::vector<uint64_t> starts;  // of run k's first record, while the file lasts
};

// A run of a chapter's lines, and the text that its part of a page becomes;
// or, for a form that surveys a text first, what the survey of the run's
// lines found.
struct ChapterRun {
  size_t chapter = 0;
  size_t first = 0;     // its first line, from 0
  size_t count = 0;     // the lines it holds at most
  size_t every = 0;     // the lines of each run of its chapter
  bool stopped = false;  // its text reached kRunText before its last line
  bool survey = false;  // a survey of the lines, which renders nothing
  bool begins = false;  // the chapter's first run
  bool ends = false;    // the chapter's last run
  std::shared_ptr<RunStarts> starts;  // for a chapter of several runs
  int read_error = 0;
  SectionEnd end = SectionEnd::kWhole;
  std::string out;
  TextNotes notes;
  TextFacts facts;  // the survey's finding, the chapters the lines name
};

// Adds the chapters that links name to those named, each once, in order.
void AddNamed(const std::vector<size_t>& more, std::vector<size_t>& named) {
  for (size_t k : more)
    if (std::find(named.begin(), named.end(), k) == named.end()) named.push_back(k);
}

using FormatMaker = std::function<std::unique_ptr<SiteFormat>()>;

// One thread reads the index and writes the pages in order; the chapters
// are read and rendered, a run of lines at a time, by a few others
// meanwhile, each with a file and a form of its own.
class Exporter {
 public:
  // labels: where the chapters' labels go, which the forms read.
  // workers: the threads that read and render the chapters; spin: their
  // waits, and this thread's, spin before they sleep.
  Exporter(HelpFile& file, const ExportOptions& options, const FormatMaker& make,
           PipedSink& sink, ExportReport* report, ExportFailure* failure,
           std::vector<ChapterLabel>& labels, size_t workers, bool spin)
      : file_(file), options_(options), make_(make), format_(make()), sink_(sink),
        report_(report), failure_(failure), rule_(file.chapters()), labels_(labels),
        workers_(workers), spin_(spin) {}

  bool Run(bool single) {
    if (!Label()) return false;
    if (!Begin(format_->IndexPage())) return false;
    format_->IndexBegin(out_);
    if (!Preface()) return false;
    format_->TableBegin(out_);
    for (const ChapterLabel& c : labels_) {
      format_->TableRow(out_, c);
      if (!Spill()) return false;
    }
    format_->TableEnd(out_);
    if (!single) {
      format_->IndexEnd(out_);
      if (!End()) return false;
    }
    if (!Chapters(single)) return false;
    if (single) {
      format_->IndexEnd(out_);
      if (!End()) return false;
    }
    if (int code = sink_.Finish()) return WriteFailed(code);
    return true;
  }

 private:
  bool Label() {
    for (const Chapter& c : file_.chapters()) {
      ChapterHeading heading;
      if (int code = ReadHeading(file_, c.number, &heading)) return ReadFailed(code);
      ChapterLabel label;
      label.number = c.number;
      label.name = c.name;
      label.title = std::move(heading.title.text);
      label.title_cut = heading.title.cut;
      label.lines = c.line_count;
      label.excerpt = std::move(heading.excerpt);
      label.excerpt_cut = heading.excerpt_cut;
      labels_.push_back(std::move(label));
    }
    return true;
  }

  // The lines before the first chapter, streamed (in a file without
  // chapters they are the whole file); a text only when there are some.
  bool Preface() {
    TextNotes notes;
    TextFacts facts;
    if (format_->WantsSurvey()) {
      if (int code = file_.ReadSection(0, 0, [this, &facts](const Line& line) {
            if (line.damage != LineDamage::kCutOff)
              facts.survey = std::max(facts.survey, format_->Survey(line));
            return true;
          }))
        return ReadFailed(code);
    }
    bool begun = false;
    bool stopped = false;
    SectionEnd end = SectionEnd::kWhole;
    const int code = file_.ReadSection(
        0, 0,
        [&](const Line& line) {
          if (line.damage == LineDamage::kCutOff) {  // qunbuild writes none of it
            notes.cut_short = true;
            return true;
          }
          if (!begun) {
            format_->TextBegin(out_, 0, facts);
            begun = true;
          }
          if (!line.sound()) notes.damaged.push_back({line.number, line.problem});
          const std::vector<Link> links = rule_.Find(line.bytes, 0);
          for (const Link& link : links) AddNamed({link.chapter}, facts.named);
          format_->TextLine(out_, line, links);
          ++notes.shown;
          stopped = !Spill();
          return !stopped;
        },
        &end);
    if (stopped) return false;
    if (code != 0) return ReadFailed(code);
    notes.cut_short = notes.cut_short || end == SectionEnd::kCutShort;
    if (begun) format_->TextEnd(out_, 0, facts);
    format_->Notes(out_, 0, nullptr, notes);
    Count(notes);
    return Spill();
  }

  // The lines of each run of each chapter (from 1), from the bytes between
  // where its records begin and where the next chapter's, or the file's
  // end, come.
  void PlanRuns() {
    const std::vector<Chapter>& chapters = file_.chapters();
    std::vector<uint64_t> begins;
    for (const Chapter& c : chapters)
      if (c.inside) begins.push_back(c.position);
    begins.push_back(file_.size());
    std::sort(begins.begin(), begins.end());
    run_lines_.assign(chapters.size() + 1, kRunLines);
    for (const Chapter& c : chapters) {
      if (!c.inside || c.line_count <= kRunLines) continue;
      const auto next = std::upper_bound(begins.begin(), begins.end(), c.position);
      const uint64_t bytes = next == begins.end() ? 0 : *next - c.position;
      if (next != begins.end() && bytes <= kShortRecords * c.line_count)
        run_lines_[c.number] = kLongRunLines;
    }
  }

  bool Chapters(bool single) {
    if (labels_.empty()) return true;
    PlanRuns();
    const size_t threads = workers_;
    next_chapter_ = 1;
    surveying_ = format_->WantsSurvey();
    next_line_ = 0;
    if (!options_.parallel) {
      // Every run read and rendered on this thread, through the file.
      ChapterRun run;
      while (NextRun(&run)) {
        Render(file_, run, *format_);
        if (!Put(run, single)) return false;
      }
      return true;
    }
    std::vector<std::unique_ptr<SiteFormat>> formats;
    // Each worker reads its runs through a clone of the file, which shares
    // its open file, and renders them with a form of its own.
    std::vector<std::unique_ptr<HelpFile>> files;
    for (size_t i = 0; i < threads; ++i) {
      formats.push_back(make_());
      files.push_back(file_.Clone());
    }
    // The workers take the runs themselves, in order; this thread writes
    // them in that order and does nothing else.
    std::vector<ChapterRun> runs(2 * threads);
    OrderedFetch fetched(
        runs.size(), threads, [&](size_t slot) { return NextRun(&runs[slot]); },
        [&](size_t slot, size_t w) { Render(*files[w], runs[slot], *formats[w]); }, spin_);
    size_t slot;
    while (fetched.TakeNext(&slot)) {
      if (!Put(runs[slot], single)) return false;
      fetched.Release();
    }
    return true;
  }

  // The next run of lines, in the order of the pages: a form that surveys
  // a text before it writes it has each chapter's runs surveyed first, in
  // runs as well, so that nothing in flight grows with a chapter. False
  // after the last chapter's last run.
  bool NextRun(ChapterRun* run) {
    const bool survey = format_->WantsSurvey();
    for (;;) {
      if (next_chapter_ > labels_.size()) return false;
      const Chapter& chapter = file_.chapters()[next_chapter_ - 1];
      const size_t lines = chapter.inside ? chapter.line_count : 0;
      const size_t every = run_lines_[next_chapter_];
      if (next_line_ == 0 && (surveying_ || !survey))
        starts_ = lines > every ? std::make_shared<RunStarts>() : nullptr;
      if (surveying_ && lines == 0) {
        surveying_ = false;
        continue;
      }
      *run = ChapterRun{};
      run->chapter = next_chapter_;
      run->first = next_line_;
      run->count = lines - next_line_ < every ? lines - next_line_ : every;
      run->every = every;
      run->survey = surveying_;
      run->begins = next_line_ == 0;
      run->ends = next_line_ + run->count >= lines;
      run->starts = starts_;
      if (!run->ends) {
        next_line_ += every;
      } else if (surveying_) {
        surveying_ = false;
        next_line_ = 0;
      } else {
        ++next_chapter_;
        surveying_ = survey;
        next_line_ = 0;
      }
      return true;
    }
  }

  // Reads and renders a run, or surveys its lines. Runs on a worker: only
  // the run, the labels, the rule, the worker's file and its own form are
  // touched.
  void Render(HelpFile& file, ChapterRun& run, SiteFormat& format) const {
    const size_t k = run.chapter;
    if (!file.chapters()[k - 1].inside) {
      run.notes.outside = true;
      return;
    }
    if (run.count == 0) return;
    const LineVisitor visit = [&](const Line& line) {
      if (line.damage == LineDamage::kCutOff) return true;  // qunbuild writes none of it
      if (run.survey) {
        run.facts.survey = std::max(run.facts.survey, format.Survey(line));
      } else {
        if (!line.sound()) run.notes.damaged.push_back({line.number, line.problem});
        const std::vector<Link> links = rule_.Find(line.bytes, k);
        for (const Link& link : links) AddNamed({link.chapter}, run.facts.named);
        format.TextLine(run.out, line, links);
      }
      if (++run.notes.shown >= run.count) return false;
      if (run.out.size() >= kRunText) {
        run.stopped = true;
        return false;
      }
      return true;
    };
    run.read_error = Read(file, run, visit);
    run.notes.cut_short = run.end == SectionEnd::kCutShort;
  }

  // Reads the run's lines, from where its chapter's runs begin when it
  // has several. 0 or the system's error code.
  static int Read(HelpFile& file, ChapterRun& run, const LineVisitor& visit) {
    if (run.starts) {
      RunStarts& found = *run.starts;
      std::call_once(found.found, [&] {
        found.error = file.LineStarts(run.chapter, run.every, &found.starts);
      });
      if (found.error) return found.error;
      const size_t k = run.first / run.every;
      if (k < found.starts.size())
        return file.ReadSectionAt(run.chapter, run.first, found.starts[k], visit, &run.end);
    }
    // One run, or one that the end of the file comes before.
    return file.ReadSection(run.chapter, run.first, visit, &run.end);
  }

  const ChapterLabel* Prev(size_t k) const { return k > 1 ? &labels_[k - 2] : nullptr; }
  const ChapterLabel* Next(size_t k) const { return k < labels_.size() ? &labels_[k] : nullptr; }

  // Writes a rendered run: its part of the chapter's page, or of the
  // single page. The chapter's notes, gathered from its runs, follow its
  // last run.
  bool Put(ChapterRun& run, bool single) {
    if (run.read_error) return ReadFailed(run.read_error);
    const size_t k = run.chapter;
    const ChapterLabel& c = labels_[k - 1];
    if (k != facts_chapter_) {
      facts_ = TextFacts{};
      facts_chapter_ = k;
    }
    if (run.survey) {
      facts_.survey = std::max(facts_.survey, run.facts.survey);
      return true;
    }
    const bool inside = !run.notes.outside;
    if (run.begins) {
      notes_ = TextNotes{};
      if (!single && !Begin(format_->ChapterPage(k))) return false;
      format_->ChapterBegin(out_, c, Prev(k), Next(k));
      if (inside) format_->TextBegin(out_, k, facts_);
    }
    Gather(run);
    if (!Emit(run.out)) return false;
    // The lines of a run stopped short, rendered here, as much at a time.
    size_t next = run.first + run.notes.shown, left = run.count - run.notes.shown;
    for (bool stopped = run.stopped; stopped;) {
      ChapterRun rest;
      rest.chapter = k;
      rest.first = next;
      rest.count = left;
      rest.every = run.every;  // no starts: read from the chapter's first line
      Render(file_, rest, *format_);
      if (rest.read_error) return ReadFailed(rest.read_error);
      Gather(rest);
      if (!Emit(rest.out)) return false;
      next += rest.notes.shown;
      left -= rest.notes.shown;
      stopped = rest.stopped;
    }
    if (!run.ends) return true;
    if (inside) format_->TextEnd(out_, k, facts_);
    format_->Notes(out_, k, &c, notes_);
    format_->ChapterEnd(out_, c, Prev(k), Next(k));
    Count(notes_);
    return single ? Spill() : End();
  }

  // Adds what a run's lines showed to what its chapter's did.
  void Gather(ChapterRun& run) {
    for (TextNotes::Damaged& d : run.notes.damaged) notes_.damaged.push_back(std::move(d));
    notes_.shown += run.notes.shown;
    notes_.cut_short = notes_.cut_short || run.notes.cut_short;
    notes_.outside = notes_.outside || run.notes.outside;
    AddNamed(run.facts.named, facts_.named);
  }

  void Count(const TextNotes& notes) {
    report_->damaged_lines += notes.damaged.size();
    report_->cut_short += notes.cut_short ? 1 : 0;
    report_->outside += notes.outside ? 1 : 0;
  }

  bool Begin(const std::string& page) {
    page_ = page;
    if (int code = sink_.Begin(page)) return WriteFailed(code);
    return true;
  }

  // Hands the text gathered so far to the sink once there is enough.
  bool Spill(size_t least = kPiece) {
    if (out_.size() < least) return true;
    const int code = sink_.Take(std::move(out_));
    out_ = std::string();
    if (code) return WriteFailed(code);
    return true;
  }

  // Hands text to the sink in order with what was gathered before it,
  // joined to it while they stay below a piece (a page of the benchmark's
  // file is then one write: a new file takes several small writes more
  // slowly than the copying costs), else as it is.
  bool Emit(std::string& text) {
    if (out_.size() + text.size() < kPiece) {
      out_ += text;
      return true;
    }
    if (!Spill(1)) return false;
    if (int code = sink_.Take(std::move(text))) return WriteFailed(code);
    return true;
  }

  bool End() {
    if (!Spill(1)) return false;
    if (int code = sink_.End()) return WriteFailed(code);
    ++report_->pages;
    return true;
  }

  bool ReadFailed(int code) {
    *failure_ = {ExportFailure::Side::kRead, code, page_};
    return false;
  }

  // The page is the one the failed call befell, which the sink's thread
  // may have made a little before this thread's page.
  bool WriteFailed(int code) {
    *failure_ = {ExportFailure::Side::kWrite, code, sink_.failed_page()};
    return false;
  }

  HelpFile& file_;
  const ExportOptions& options_;
  const FormatMaker& make_;
  std::unique_ptr<SiteFormat> format_;  // the reading thread's
  PipedSink& sink_;
  ExportReport* report_;
  ExportFailure* failure_;
  LinkRule rule_;
  std::vector<ChapterLabel>& labels_;
  const size_t workers_;
  const bool spin_;
  std::string out_;
  std::string page_;
  TextNotes notes_;  // of the chapter being written, from its runs so far
  TextFacts facts_;  // the same: its survey, and the chapters its lines name
  size_t facts_chapter_ = 0;  // the chapter facts_ are of
  // Where NextRun stands: the chapter, whether its runs are surveyed, the
  // next run's first line, and where its runs begin.
  size_t next_chapter_ = 1;
  bool surveying_ = false;
  size_t next_line_ = 0;
  std::shared_ptr<RunStarts> starts_;
  std::vector<size_t> run_lines_;  // for each chapter, the lines of each of its runs
};

}  // namespace

std::string CutShort(const TextNotes& notes, const ChapterLabel* chapter) {
  if (chapter)
    return "The file ends after " + std::to_string(notes.shown) + " of this chapter's " +
           std::to_string(chapter->lines) + " lines.";
  return "The file ends inside a line record after these " + std::to_string(notes.shown) +
         " lines.";
}

bool ExportSite(HelpFile& file, const ExportOptions& options, PageSink& sink,
                ExportReport* report, ExportFailure* failure) {
  *report = ExportReport{};
  *failure = ExportFailure{};
  std::vector<ChapterLabel> labels;
  SiteInfo info;
  info.title = options.title;
  info.single = options.single;
  info.chapters = file.chapters().size();
  info.labels = &labels;
  const FormatMaker make = [&info, &options] {
    return options.form == ExportOptions::Form::kMarkdown ? MakeMarkdownFormat(info)
                                                          : MakeHtmlFormat(info);
  };
  // As many workers as there are cores, up to 8, and a lane for each core
  // left beside them and this thread, up to kPageLanes, at least one: on
  // fewer cores, lanes that wait on the folder side by side take the cores
  // the workers need (the kernel spins while another creates a page). The
  // threads wait without spinning where they outnumber the cores.
  const size_t cores = UsableCores();
  const size_t workers = cores < 8 ? cores : 8;
  const size_t spare = cores > workers + 1 ? cores - workers - 1 : 0;
  const size_t lanes = spare < 1 ? 1 : spare > kPageLanes ? kPageLanes : spare;
  const bool spin = workers + lanes + 1 <= cores;
  // The pages are written on threads of their own, at most two pieces
  // behind, several pages at once where the sink takes them.
  PipedSink piped(sink, 2 * kPiece, lanes, spin);
  return Exporter(file, options, make, piped, report, failure, labels, workers, spin)
      .Run(options.single);
}

}  // namespace qh
