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

  // A line of a text as the page holds it: a chapter line without its form
  // feed, as the pages' heading says. The survey reads what TextLine
  // writes, so that no fence can be closed by a line it did not see.
  static void AppendAsWritten(std::string& out, const Line& line) {
    AppendPlainCp437(out, std::string_view(line.bytes).substr(ShownFrom(line.bytes)));
  }

  // The run of backticks or tildes that begins the line as the page holds
  // it, after up to three blanks (a NUL among them, which the page shows
  // as one): a fence that long or longer would close the fence around
  // the text there, and the rest of the text would be Markdown.
  size_t Survey(const Line& line) const override {
    std::string text;
    AppendAsWritten(text, line);
    size_t lead = 0;
    while (lead < 3 && lead < text.size() && text[lead] == ' ') ++lead;
    size_t run = 0;
    if (lead < text.size() && (text[lead] == '`' || text[lead] == '~'))
      while (lead + run < text.size() && text[lead + run] == text[lead]) ++run;
    return run;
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

  // A fence longer than every run the survey found, and never shorter
  // than three.
  static size_t Fence(const TextFacts& facts) { return std::max<size_t>(3, facts.survey + 1); }

  void TextBegin(std::string& out, size_t, const TextFacts& facts) override {
    out.append(Fence(facts), '`');
    out += "text\n";
  }

  void TextLine(std::string& out, const Line& line, const std::vector<Link>&) override {
    AppendAsWritten(out, line);
    out += '\n';
  }

  void TextEnd(std::string& out, size_t, const TextFacts& facts) override {
    out.append(Fence(facts), '`');
    out += "\n\n";
    if (facts.named.empty()) return;
    out += "Named in the text:";
    const char* between = " ";
    // Each by its name and title, and its number, which tells apart
    // chapters of one name.
    for (size_t k : facts.named) {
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
};

}  // namespace

std::unique_ptr<SiteFormat> MakeMarkdownFormat(const SiteInfo& info) {
  return std::make_unique<MarkdownFormat>(info);
}

}  // namespace qh
