#include "exporter/site_export.h"

#include <memory>
#include <vector>

#include "exporter/site_format.h"
#include "qhelp/links.h"

namespace qh {
namespace {

// Text is handed to the sink in pieces of about this size.
constexpr size_t kPiece = 256 * 1024;
// How far into a chapter without a name its excerpt is looked for, and how
// long it is.
constexpr size_t kExcerptLines = 8;
constexpr size_t kExcerptChars = 48;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\f'; }

// The start of the first line with text among the chapter's first lines.
int FindExcerpt(HelpFile& file, ChapterLabel* label) {
  return file.ReadSection(label->number, 0, [label](const Line& line) {
    std::string_view text = line.bytes;
    while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
    if (!text.empty()) {
      label->excerpt_cut = text.size() > kExcerptChars;
      label->excerpt = std::string(text.substr(0, kExcerptChars));
      return false;
    }
    return line.number + 1 < kExcerptLines;
  });
}

class Exporter {
 public:
  Exporter(HelpFile& file, SiteFormat& format, PageSink& sink, ExportReport* report,
           ExportFailure* failure)
      : file_(file), format_(format), sink_(sink), report_(report), failure_(failure),
        rule_(file.chapters()) {}

  bool Run(bool single) {
    if (!Label()) return false;
    const size_t n = labels_.size();
    if (!Begin(format_.IndexPage())) return false;
    format_.IndexBegin(out_);
    if (!Text(0, nullptr)) return false;
    format_.TableBegin(out_);
    for (const ChapterLabel& c : labels_) {
      format_.TableRow(out_, c);
      if (!Spill()) return false;
    }
    format_.TableEnd(out_);
    if (!single) {
      format_.IndexEnd(out_);
      if (!End()) return false;
    }
    for (size_t k = 1; k <= n; ++k) {
      const ChapterLabel* prev = k > 1 ? &labels_[k - 2] : nullptr;
      const ChapterLabel* next = k < n ? &labels_[k] : nullptr;
      if (!single && !Begin(format_.ChapterPage(k))) return false;
      format_.ChapterBegin(out_, labels_[k - 1], prev, next);
      if (!Text(k, &labels_[k - 1])) return false;
      format_.ChapterEnd(out_, labels_[k - 1], prev, next);
      if (!single && !End()) return false;
    }
    if (single) {
      format_.IndexEnd(out_);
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
        if (int code = FindExcerpt(file_, &label)) return ReadFailed(code);
      }
      labels_.push_back(std::move(label));
    }
    return true;
  }

  // The text of a section and its notes. The lines before the first
  // chapter get a text only when there are some.
  bool Text(size_t section, const ChapterLabel* chapter) {
    TextNotes notes;
    if (chapter && !file_.chapters()[section - 1].inside) {
      notes.outside = true;
      ++report_->outside;
      format_.Notes(out_, section, chapter, notes);
      return Spill();
    }
    if (format_.WantsSurvey()) {
      if (int code = file_.ReadSection(section, 0, [this](const Line& line) {
            format_.Survey(line);
            return true;
          }))
        return ReadFailed(code);
    }
    bool begun = false;
    bool stopped = false;
    if (chapter) {
      format_.TextBegin(out_, section);
      begun = true;
    }
    SectionEnd end = SectionEnd::kWhole;
    const int code = file_.ReadSection(
        section, 0,
        [&](const Line& line) {
          if (line.damage == LineDamage::kCutOff) return true;  // qunbuild writes none of it
          if (!begun) {
            format_.TextBegin(out_, section);
            begun = true;
          }
          if (!line.sound()) notes.damaged.push_back({line.number, line.problem});
          format_.TextLine(out_, line, rule_.Find(line.bytes, section, line.number));
          ++notes.shown;
          stopped = !Spill();
          return !stopped;
        },
        &end);
    if (stopped) return false;
    if (code != 0) return ReadFailed(code);
    notes.cut_short = end == SectionEnd::kCutShort;
    report_->cut_short += notes.cut_short ? 1 : 0;
    report_->damaged_lines += notes.damaged.size();
    if (begun) format_.TextEnd(out_, section);
    format_.Notes(out_, section, chapter, notes);
    return Spill();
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
  SiteFormat& format_;
  PageSink& sink_;
  ExportReport* report_;
  ExportFailure* failure_;
  LinkRule rule_;
  std::vector<ChapterLabel> labels_;
  std::string out_;
  std::string page_;
};

}  // namespace

bool ExportSite(HelpFile& file, const ExportOptions& options, PageSink& sink,
                ExportReport* report, ExportFailure* failure) {
  *report = ExportReport{};
  *failure = ExportFailure{};
  SiteInfo info;
  info.title = options.title;
  info.single = options.single;
  info.chapters = file.chapters().size();
  std::unique_ptr<SiteFormat> format = options.form == ExportOptions::Form::kMarkdown
                                           ? MakeMarkdownFormat(info)
                                           : MakeHtmlFormat(info);
  return Exporter(file, *format, sink, report, failure).Run(options.single);
}

}  // namespace qh
