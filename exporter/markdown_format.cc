// The Markdown form, for wikis and code forges: the same pages, the text of
// each in a code fence (so its drawings stay as they are), and below it the
// chapters it names, since a fence holds no links.
#include <algorithm>
#include <string_view>

#include "exporter/site_format.h"
#include "exporter/web_text.h"
#include "qhelp/display.h"

namespace qh {
namespace {

std::string Number(size_t n) { return std::to_string(n); }

class MarkdownFormat : public SiteFormat {
 public:
  explicit MarkdownFormat(const SiteInfo& info) : info_(info) {}

  std::string IndexPage() const override { return "index.md"; }
  std::string ChapterPage(size_t chapter) const override { return Number(chapter) + ".md"; }

  bool WantsSurvey() const override { return true; }

  // A line of backticks as long as the fence closes it, so the fence is
  // longer than any run of backticks that begins a line.
  void Survey(const Line& line) override {
    std::string_view text = line.bytes;
    size_t lead = 0;
    while (lead < 3 && lead < text.size() && text[lead] == ' ') ++lead;
    size_t run = 0;
    while (lead + run < text.size() && text[lead + run] == '`') ++run;
    fence_ = std::max(fence_, run + 1);
  }

  void IndexBegin(std::string& out) override {
    out += "# ";
    AppendMarkdownUtf8(out, info_.title);
    out += "\n\n";
  }

  void TableBegin(std::string& out) override {
    if (info_.chapters == 0) {
      out += "This file has no chapters; all of its lines are above.\n";
      return;
    }
    if (info_.single) out += "<a id=\"contents\"></a>\n\n";
    out += "## Chapters\n\n| # | Chapter | Title | Lines |\n|--:|:--|:--|--:|\n";
  }

  void TableRow(std::string& out, const ChapterLabel& c) override {
    out += "| " + Number(c.number) + " | ";
    Link(out, c, false, false);
    out += " | ";
    // A chapter without a name shows its text as its label already.
    if (!c.name.empty()) AppendTitle(out, c);
    out += " | " + Number(c.lines) + " |\n";
  }

  void TableEnd(std::string&) override {}
  void IndexEnd(std::string&) override {}

  void ChapterBegin(std::string& out, const ChapterLabel& c, const ChapterLabel* prev,
                    const ChapterLabel* next) override {
    if (info_.single) {
      out += "\n<a id=\"chapter-" + Number(c.number) + "\"></a>\n\n## ";
    } else {
      Pages(out, prev, next);
      out += "# ";
    }
    out += Number(c.number) + " ";
    AppendLabel(out, c);
    out += "\n\n";
    if (info_.single) Pages(out, prev, next);
  }

  void ChapterEnd(std::string& out, const ChapterLabel&, const ChapterLabel* prev,
                  const ChapterLabel* next) override {
    if (!info_.single) Pages(out, prev, next);
  }

  void TextBegin(std::string& out, size_t) override {
    out.append(fence_, '`');
    out += "text\n";
    named_.clear();
  }

  void TextLine(std::string& out, const Line& line, const std::vector<Link>& links) override {
    // A chapter line without its form feed, as the pages' heading says.
    AppendPlainCp437(out, std::string_view(line.bytes).substr(ShownFrom(line.bytes)));
    out += '\n';
    for (const qh::Link& link : links)
      if (std::find(named_.begin(), named_.end(), link.chapter) == named_.end())
        named_.push_back(link.chapter);
  }

  void TextEnd(std::string& out, size_t) override {
    out.append(fence_, '`');
    out += "\n\n";
    fence_ = 3;
    if (named_.empty()) return;
    out += "Named in the text:";
    const char* between = " ";
    // Each by its name and title, and its number, which tells apart
    // chapters of one name.
    for (size_t k : named_) {
      out += between;
      out += "[";
      if (info_.labels != nullptr && k <= info_.labels->size())
        AppendLabel(out, (*info_.labels)[k - 1]);
      out += " (#" + Number(k) + ")](" + Href(k) + ")";
      between = ", ";
    }
    out += "\n\n";
  }

  void Notes(std::string& out, size_t, const ChapterLabel* chapter,
             const TextNotes& notes) override {
    if (!notes.damaged.empty()) {
      out += "> **Damaged lines**, shown as qunbuild writes them:\n";
      for (const TextNotes::Damaged& d : notes.damaged) {
        out += "> - line " + Number(d.line + 1) + ": ";
        AppendMarkdownUtf8(out, d.problem);
        out += "\n";
      }
      out += "\n";
    }
    if (notes.cut_short) out += "> " + CutShort(notes, chapter) + "\n\n";
    if (notes.outside)
      out += "> This chapter's lines lie outside the file: its index entry points past the "
             "line records.\n\n";
  }

 private:
  std::string Href(size_t chapter) const {
    return info_.single ? "#chapter-" + Number(chapter) : ChapterPage(chapter);
  }

  static void AppendTitle(std::string& out, const ChapterLabel& c) {
    AppendMarkdownCp437(out, c.title);
    if (c.title_cut) out += "\xE2\x80\xA6";  // an ellipsis
  }

  // The name (with its title when titled), or the start of the text of a
  // chapter without one.
  static void AppendLabel(std::string& out, const ChapterLabel& c, bool titled = true) {
    if (!c.name.empty()) {
      AppendMarkdownCp437(out, c.name);
      if (titled && !c.title.empty()) {
        out += ' ';
        AppendTitle(out, c);
      }
    } else if (c.excerpt.empty()) {
      out += "*\\(no name, no text\\)*";
    } else {
      out += "*\xE2\x80\x9C";  // italics and quotes: no name of its own
      AppendMarkdownCp437(out, c.excerpt);
      if (c.excerpt_cut) out += "\xE2\x80\xA6";
      out += "\xE2\x80\x9D*";
    }
  }

  void Link(std::string& out, const ChapterLabel& c, bool number, bool titled = true) const {
    out += "[";
    if (number) out += Number(c.number) + " ";
    AppendLabel(out, c, titled);
    out += "](" + Href(c.number) + ")";
  }

  void Pages(std::string& out, const ChapterLabel* prev, const ChapterLabel* next) const {
    if (prev) {
      out += "\xE2\x86\x90 ";
      Link(out, *prev, true);
      out += " \xC2\xB7 ";
    }
    out += info_.single ? "[Contents](#contents)" : "[Contents](" + IndexPage() + ")";
    if (next) {
      out += " \xC2\xB7 ";
      Link(out, *next, true);
      out += " \xE2\x86\x92";
    }
    out += "\n\n";
  }

  SiteInfo info_;
  size_t fence_ = 3;
  std::vector<size_t> named_;
};

}  // namespace

std::unique_ptr<SiteFormat> MakeMarkdownFormat(const SiteInfo& info) {
  return std::make_unique<MarkdownFormat>(info);
}

}  // namespace qh
