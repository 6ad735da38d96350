#include "exporter/site_export.h"

#include <cerrno>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "exporter/site_format.h"
#include "qhelp/excerpt.h"
#include "qhelp/links.h"
#include "support/ordered_pool.h"

namespace qh {
namespace {

// Text is handed to the sink in pieces of about this size.
constexpr size_t kPiece = 256 * 1024;

// A chapter's lines as read, and the text that its part of a page becomes.
struct ChapterJob {
  struct Entry {
    size_t at, size;  // its bytes in `bytes`
    size_t number;
    uint64_t position;
    LineDamage damage;
    std::string problem;
  };
  size_t number = 0;
  bool outside = false;
  bool read = false;  // the lines are here (else a worker reads them)
  int read_error = 0;
  SectionEnd end = SectionEnd::kWhole;
  std::string bytes;  // the lines' bytes, one after another
  std::vector<Entry> lines;
  std::string out;
  TextNotes notes;
};

using FormatMaker = std::function<std::unique_ptr<SiteFormat>()>;

// One thread reads the file and writes the pages in order; the chapters
// are rendered by a few others meanwhile, each with a form of its own.
class Exporter {
 public:
  Exporter(HelpFile& file, const ExportOptions& options, const FormatMaker& make,
           PageSink& sink, ExportReport* report, ExportFailure* failure)
      : file_(file), options_(options), make_(make), format_(make()), sink_(sink),
        report_(report), failure_(failure), rule_(file.chapters()) {}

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
    return true;
  }

 private:
  bool Label() {
    for (const Chapter& c : file_.chapters()) {
      ChapterLabel label;
      label.number = c.number;
      label.name = c.name;
      label.lines = c.line_count;
      if (c.name.empty() && c.inside) {
        Excerpt excerpt;
        if (int code = ReadExcerpt(file_, c.number, &excerpt)) return ReadFailed(code);
        label.excerpt = std::move(excerpt.text);
        label.excerpt_cut = excerpt.cut;
      }
      labels_.push_back(std::move(label));
    }
    return true;
  }

  // The lines before the first chapter, streamed (in a file without
  // chapters they are the whole file); a text only when there are some.
  bool Preface() {
    TextNotes notes;
    if (format_->WantsSurvey()) {
      if (int code = file_.ReadSection(0, 0, [this](const Line& line) {
            format_->Survey(line);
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
            format_->TextBegin(out_, 0);
            begun = true;
          }
          if (!line.sound()) notes.damaged.push_back({line.number, line.problem});
          format_->TextLine(out_, line, rule_.Find(line.bytes, 0));
          ++notes.shown;
          stopped = !Spill();
          return !stopped;
        },
        &end);
    if (stopped) return false;
    if (code != 0) return ReadFailed(code);
    notes.cut_short = notes.cut_short || end == SectionEnd::kCutShort;
    if (begun) format_->TextEnd(out_, 0);
    format_->Notes(out_, 0, nullptr, notes);
    Count(notes);
    return Spill();
  }

  bool Chapters(bool single) {
    const size_t n = labels_.size();
    if (n == 0) return true;
    size_t threads = std::thread::hardware_concurrency();
    threads = threads < 1 ? 1 : threads > 8 ? 8 : threads;
    std::vector<std::unique_ptr<SiteFormat>> formats;
    // Each worker reads its chapters from a file of its own where it can.
    std::vector<std::unique_ptr<HelpFile>> files;
    for (size_t i = 0; i < threads; ++i) {
      formats.push_back(make_());
      if (options_.open_again) {
        int code = 0;
        files.push_back(options_.open_again(&code));
        if (!files.back()) return ReadFailed(code ? code : EIO);
        // The same file, unless it changed in between.
        if (files.back()->chapters().size() != n) return ReadFailed(EIO);
      }
    }
    std::deque<std::unique_ptr<ChapterJob>> jobs;  // given to the workers, oldest first
    OrderedPool workers(threads);
    auto put_oldest = [&] {
      workers.TakeOldest();
      const std::unique_ptr<ChapterJob> job = std::move(jobs.front());
      jobs.pop_front();
      return Put(*job, single);
    };
    for (size_t k = 1; k <= n; ++k) {
      jobs.push_back(std::make_unique<ChapterJob>());
      ChapterJob* job = jobs.back().get();
      job->number = k;
      if (files.empty()) {
        job->read = true;
        if (int code = Read(file_, *job)) return ReadFailed(code);
      }
      workers.Submit([this, job, &formats, &files](size_t w) {
        if (!job->read) job->read_error = Read(*files[w], *job);
        if (job->read_error == 0) Render(*job, *formats[w]);
      });
      while (workers.pending() >= 4 * threads)
        if (!put_oldest()) return false;
    }
    while (workers.pending() > 0)
      if (!put_oldest()) return false;
    return true;
  }

  // Reads a chapter's lines into the job; 0 or the system's error code.
  static int Read(HelpFile& file, ChapterJob& job) {
    if (!file.chapters()[job.number - 1].inside) {
      job.outside = true;
      return 0;
    }
    return file.ReadSection(
        job.number, 0,
        [&job](const Line& line) {
          if (line.damage == LineDamage::kCutOff) return true;  // qunbuild writes none of it
          job.lines.push_back({job.bytes.size(), line.bytes.size(), line.number, line.position,
                               line.damage, line.problem});
          job.bytes += line.bytes;
          return true;
        },
        &job.end);
  }

  // Runs on a worker: only the job, the labels, the rule and the worker's
  // own form are touched.
  void Render(ChapterJob& job, SiteFormat& format) const {
    const size_t k = job.number;
    const ChapterLabel& c = labels_[k - 1];
    const ChapterLabel* prev = k > 1 ? &labels_[k - 2] : nullptr;
    const ChapterLabel* next = k < labels_.size() ? &labels_[k] : nullptr;
    format.ChapterBegin(job.out, c, prev, next);
    if (job.outside) {
      job.notes.outside = true;
    } else {
      Line line;
      line.section = k;
      auto each = [&job, &line](auto&& visit) {
        for (const ChapterJob::Entry& e : job.lines) {
          line.bytes.assign(job.bytes, e.at, e.size);
          line.number = e.number;
          line.position = e.position;
          line.damage = e.damage;
          line.problem = e.problem;
          visit(line);
        }
      };
      if (format.WantsSurvey()) each([&format](const Line& l) { format.Survey(l); });
      format.TextBegin(job.out, k);
      each([&](const Line& l) {
        if (!l.sound()) job.notes.damaged.push_back({l.number, l.problem});
        format.TextLine(job.out, l, rule_.Find(l.bytes, k));
        ++job.notes.shown;
      });
      format.TextEnd(job.out, k);
      job.notes.cut_short = job.end == SectionEnd::kCutShort;
    }
    format.Notes(job.out, k, &c, job.notes);
    format.ChapterEnd(job.out, c, prev, next);
  }

  // Writes a rendered chapter: its page, or its part of the single page.
  bool Put(const ChapterJob& job, bool single) {
    if (job.read_error) return ReadFailed(job.read_error);
    Count(job.notes);
    if (single) {
      out_ += job.out;
      return Spill();
    }
    if (!Begin(format_->ChapterPage(job.number))) return false;
    out_ = job.out;
    return End();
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
    if (int code = sink_.Write(out_)) return WriteFailed(code);
    out_.clear();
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

  bool WriteFailed(int code) {
    *failure_ = {ExportFailure::Side::kWrite, code, page_};
    return false;
  }

  HelpFile& file_;
  const ExportOptions& options_;
  const FormatMaker& make_;
  std::unique_ptr<SiteFormat> format_;  // the reading thread's
  PageSink& sink_;
  ExportReport* report_;
  ExportFailure* failure_;
  LinkRule rule_;
  std::vector<ChapterLabel> labels_;
  std::string out_;
  std::string page_;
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
  SiteInfo info;
  info.title = options.title;
  info.single = options.single;
  info.chapters = file.chapters().size();
  const FormatMaker make = [&info, &options] {
    return options.form == ExportOptions::Form::kMarkdown ? MakeMarkdownFormat(info)
                                                          : MakeHtmlFormat(info);
  };
  return Exporter(file, options, make, sink, report, failure).Run(options.single);
}

}  // namespace qh
