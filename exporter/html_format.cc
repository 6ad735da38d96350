// The HTML form: valid HTML5 pages with a strict Content-Security-Policy
// that lets only their own inline style sheet and script apply, nothing
// from anywhere else.
#include <string_view>

#include "exporter/csp_hash.h"
#include "exporter/site_assets.h"
#include "exporter/site_format.h"
#include "exporter/web_text.h"
#include "qhelp/display.h"

namespace qh {
namespace {

std::string Number(size_t n) { return std::to_string(n); }

// Worked out once: every thread of an export makes a form of its own.
const std::string& StyleHash() {
  // A function's static is set up once even when several threads arrive together; the others wait
  // for it. The hash covers kSiteStyle alone, so Head must write exactly that text between the
  // style tags.
  static const std::string hash = CspHashSource(kSiteStyle);
  return hash;
}

// The same for the script, which IndexEnd writes. A change of even one blank between the tags
// would make the browser refuse it.
const std::string& ScriptHash() {
  static const std::string hash = CspHashSource(kFilterScript);
  return hash;
}

// Each method appends its part of a page to out and remembers nothing for the next call, so the
// caller has to keep the order: Begin before its End, rows between TableBegin and TableEnd, lines
// between TextBegin and TextEnd. With info_.single the chapters are sections of the index page;
// otherwise each is a page with its own head and foot.
class HtmlFormat : public SiteFormat {
 public:
  explicit HtmlFormat(const SiteInfo& info)
      : info_(info), style_hash_(StyleHash()), script_hash_(ScriptHash()) {}

  std::string IndexPage() const override { return "index.html"; }
  std::string ChapterPage(size_t chapter) const override { return Number(chapter) + ".html"; }

  void IndexBegin(std::string& out) override {
    std::string title;
    // Escaped once here and then written as it stands into both the title element and the h1.
    AppendHtmlUtf8(title, info_.title);
    // The policy allows the script only when there are chapters, the same condition under which
    // IndexEnd writes it; the two have to stay alike.
    Head(out, title, info_.chapters > 0);
    out += "<a class=\"skip\" href=\"#main\">Skip to the contents</a>\n<main id=\"main\">\n<h1>";
    out += title;
    out += "</h1>\n";
  }

  void TableBegin(std::string& out) override {
    // Opens no element in this case, and TableEnd tests the same count, so that it closes none.
    if (info_.chapters == 0) {
      out += "<p>This file has no chapters; all of its lines are above.</p>\n";
      return;
    }
    // The id "contents" is also a link target: in a single page the Contents link of each
    // chapter's navigation goes there.
    out +=
        "<nav aria-labelledby=\"contents\">\n"
        "<h2 id=\"contents\">Chapters</h2>\n"
        "<search id=\"search\" hidden>\n"
        "<label for=\"filter\">Filter the chapters</label>\n"
        "<input type=\"search\" id=\"filter\" autocomplete=\"off\" spellcheck=\"false\">\n"
        "<output id=\"shown\" for=\"filter\" aria-live=\"polite\"></output>\n"
        "</search>\n"
        "<table id=\"chapters\">\n"
        "<thead><tr><th class=\"number\" scope=\"col\">#</th><th scope=\"col\">Chapter</th>"
        "<th scope=\"col\">Title</th><th class=\"lines\" scope=\"col\">Lines</th></tr></thead>\n"
        "<tbody>\n";
  }

  void TableRow(std::string& out, const ChapterLabel& c) override {
    out += "<tr><td class=\"number\">";
    out += Number(c.number);
    out += "</td><td><a href=\"";
    out += Href(c.number);
    out += "\">";
    // The title has a column of its own in the table, so the label is asked for without it.
    AppendLabel(out, c, false);
    out += "</a></td><td>";
    // A chapter without a name shows its text as its label already.
    if (!c.name.empty()) AppendTitle(out, c);
    out += "</td><td class=\"lines\">";
    out += Number(c.lines);
    out += "</td></tr>\n";
  }

  void TableEnd(std::string& out) override {
    if (info_.chapters > 0) out += "</tbody>\n</table>\n</nav>\n";
  }

  void IndexEnd(std::string& out) override {
    out += "</main>\n";
    if (info_.chapters > 0) {
      // The script stands after the table because an inline script runs as soon as the parser
      // reaches it, and by then the rows exist. Nothing may come between the tags and
      // kFilterScript, or its hash no longer fits.
      out += "<script>";
      out += kFilterScript;
      out += "</script>\n";
    }
    out += "</body>\n</html>\n";
  }

  void ChapterBegin(std::string& out, const ChapterLabel& c, const ChapterLabel* prev,
                    const ChapterLabel* next) override {
    // In a single page, IndexBegin has already written the head, so a chapter opens only a
    // section. Chapter 3 gets the id "chapter-3", which Href links to, and its heading
    // "chapter-3-title", which names the section.
    if (info_.single) {
      const std::string id = "chapter-" + Number(c.number);
      out += "<section class=\"chapter\" id=\"" + id + "\" aria-labelledby=\"" + id +
             "-title\">\n<h2 id=\"" + id + "-title\">";
      Heading(out, c);
      out += "</h2>\n";
      // The chapter's number goes into the label because a single page holds one such navigation
      // for each chapter, and they need names that differ.
      Pages(out, "Chapter " + Number(c.number), prev, next);
      return;
    }
    // A title element holds text and no markup, so the plain label is used: chapter 3 gives "3
    // Name Title", a middle dot and the file's title.
    std::string title = Number(c.number) + " ";
    AppendPlainLabel(title, c);
    title += " \xC2\xB7 ";  // a middle dot
    AppendHtmlUtf8(title, info_.title);
    // A chapter page has no script, so its policy names no source for one.
    Head(out, title, false);
    out += "<a class=\"skip\" href=\"#main\">Skip to the text</a>\n<header>\n";
    Pages(out, "Chapters", prev, next);
    out += "</header>\n<main id=\"main\">\n<h1>";
    Heading(out, c);
    out += "</h1>\n";
  }

  // Closes what ChapterBegin opened and has to take the same branch. A separate page repeats the
  // navigation below the text, under another label so that the two can be told apart; a single
  // page has it only at the top of each chapter.
  void ChapterEnd(std::string& out, const ChapterLabel&, const ChapterLabel* prev,
                  const ChapterLabel* next) override {
    if (info_.single) {
      out += "</section>\n";
      return;
    }
    out += "</main>\n<footer>\n";
    Pages(out, "Chapters, at the end", prev, next);
    out += "</footer>\n</body>\n</html>\n";
  }

  void TextBegin(std::string& out, size_t section, const TextFacts&) override {
    // The line break after <pre> is dropped by every HTML parser, so a
    // text whose first line is empty keeps it.
    out += "<pre id=\"text-" + Number(section) + "\" tabindex=\"0\">\n";
  }

  // Links are byte ranges of the whole line, form feed included, and have to come in order without
  // overlap, since the text between them is written from the end of one to the start of the next.
  // In "see Usage now" a link from 4 to 9 gives "see ", the linked "Usage", then " now". Escaping
  // happens piece by piece, after the cutting, so the offsets stay those of the raw bytes.
  void TextLine(std::string& out, const Line& line, const std::vector<Link>& links) override {
    const std::string_view text = line.bytes;
    if (!line.sound()) {
      // Only a damaged line gets an id; the list in Notes links to it.
      out += "<span class=\"damaged\" id=\"" + LineId(line.section, line.number) + "\" title=\"";
      AppendHtmlUtf8(out, line.problem);
      out += "\">";
    }
    // A chapter line is a heading, shown without its form feed.
    const bool heading = IsChapterLine(text) && text.size() > 1;
    // A line that is only a form feed has nothing to show and gets no heading element.
    if (heading) out += "<b class=\"heading\">";
    size_t at = ShownFrom(text);
    for (const Link& link : links) {
      AppendHtmlCp437(out, text.substr(at, link.begin - at));
      out += "<a href=\"";
      out += Href(link.chapter);
      out += "\">";
      AppendHtmlCp437(out, text.substr(link.begin, link.end - link.begin));
      out += "</a>";
      at = link.end;
    }
    AppendHtmlCp437(out, text.substr(at));
    // The heading was opened inside the span, so it is closed first.
    if (heading) out += "</b>";
    if (!line.sound()) out += "</span>";
    out += '\n';
  }

  void TextEnd(std::string& out, size_t, const TextFacts&) override { out += "</pre>\n"; }

  void Notes(std::string& out, size_t section, const ChapterLabel* chapter,
             const TextNotes& notes) override {
    // Leaves before the aside is opened, so that sound text gets no empty box of notes.
    if (notes.empty()) return;
    // Section 0 is the text before the first chapter and has no number to show.
    const std::string where = section == 0 ? "the text above" : "chapter " + Number(section);
    out += "<aside class=\"notes\" aria-label=\"Damage in " + where + "\">\n";
    if (!notes.damaged.empty()) {
      out += "<p>Damaged lines, shown as qunbuild writes them and marked in the text:</p>\n<ul>\n";
      for (const TextNotes::Damaged& d : notes.damaged) {
        out += "<li><a href=\"#" + LineId(section, d.line) + "\">line " + Number(d.line + 1) +
               "</a>: ";
        AppendHtmlUtf8(out, d.problem);
        out += "</li>\n";
      }
      out += "</ul>\n";
    }
    if (notes.cut_short) out += "<p>" + CutShort(notes, chapter) + "</p>\n";
    if (notes.outside)
      out += "<p>This chapter's lines lie outside the file: its index entry points past "
             "the line records.</p>\n";
    out += "</aside>\n";
  }

 private:
  // The title is written as it comes, so callers pass it already escaped.
  void Head(std::string& out, std::string_view title, bool script) const {
    out +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src ";
    out += style_hash_;
    // Without this part, scripts fall under default-src 'none' and do not run at all.
    if (script) {
      out += "; script-src ";
      out += script_hash_;
    }
    // These two directives do not fall back to default-src, so 'none' has to be said for each of
    // them.
    out +=
        "; base-uri 'none'; form-action 'none'\">\n"
        "<meta name=\"referrer\" content=\"no-referrer\">\n"
        "<meta name=\"generator\" content=\"qhelp html\">\n<title>";
    out += title;
    out += "</title>\n<style>";
    // Exactly the text that StyleHash hashed: a line break added after the tag would change the
    // hash and the page would lose its style.
    out += kSiteStyle;
    out += "</style>\n</head>\n<body>\n";
  }

  // Chapter 3 is "#chapter-3" in a single page and "3.html" otherwise. The first has to match the
  // id that ChapterBegin writes.
  std::string Href(size_t chapter) const {
    return info_.single ? "#chapter-" + Number(chapter) : ChapterPage(chapter);
  }

  static std::string LineId(size_t section, size_t line) {
    return "c" + Number(section) + "-l" + Number(line);
  }

  static void AppendTitle(std::string& out, const ChapterLabel& c) {
    AppendHtmlCp437(out, c.title);
    if (c.title_cut) out += "\xE2\x80\xA6";  // an ellipsis
  }

  // The name (with its title when titled), or the marked start of the text
  // of a chapter without one.
  static void AppendLabel(std::string& out, const ChapterLabel& c, bool titled = true) {
    if (!c.name.empty()) {
      AppendHtmlCp437(out, c.name);
      if (titled && !c.title.empty()) {
        out += ' ';
        AppendTitle(out, c);
      }
      return;
    }
    out += "<span class=\"excerpt\" title=\"This chapter has no name; the start of its text\">";
    // Only a chapter without a name gets here, so this writes the quoted excerpt, or the note that
    // there is no text either.
    AppendPlainLabel(out, c);
    out += "</span>";
  }

  // The label as plain text, for a title.
  static void AppendPlainLabel(std::string& out, const ChapterLabel& c) {
    if (!c.name.empty()) {
      AppendHtmlCp437(out, c.name);
      if (!c.title.empty()) {
        out += ' ';
        AppendTitle(out, c);
      }
    } else if (c.excerpt.empty()) {
      out += "(no name, no text)";
    } else {
      out += "\xE2\x80\x9C";  // the quotes mark it as no name of its own
      AppendHtmlCp437(out, c.excerpt);
      if (c.excerpt_cut) out += "\xE2\x80\xA6";
      out += "\xE2\x80\x9D";
    }
  }

  static void Heading(std::string& out, const ChapterLabel& c) {
    out += "<span class=\"number\">" + Number(c.number) + "</span> ";
    AppendLabel(out, c);
  }

  void PageLink(std::string& out, const char* rel, const ChapterLabel& c) const {
    // Compared as a string_view, because comparing the bare pointer with a literal would compare
    // addresses.
    const bool next = std::string_view(rel) == "next";
    out += "<a rel=\"";
    out += rel;
    out += next ? "\" class=\"next\" href=\"" : "\" href=\"";
    out += Href(c.number);
    out += "\">";
    // The arrow stands on the side it points to: before the label for the previous chapter, after
    // it for the next.
    if (!next) out += "\xE2\x86\x90 ";  // an arrow to the left
    out += "<span class=\"number\">" + Number(c.number) + "</span> ";
    AppendLabel(out, c);
    if (next) out += " \xE2\x86\x92";
    out += "</a>\n";
  }

  // A null prev or next leaves its link out, while the Contents link is written in every case. The
  // label goes into the attribute unescaped, which holds as long as callers pass only fixed words
  // and numbers.
  void Pages(std::string& out, const std::string& label, const ChapterLabel* prev,
             const ChapterLabel* next) const {
    out += "<nav class=\"pages\" aria-label=\"" + label + "\">\n";
    if (prev) PageLink(out, "prev", *prev);
    out += info_.single ? "<a href=\"#contents\">Contents</a>\n"
                        : "<a href=\"" + IndexPage() + "\">Contents</a>\n";
    if (next) PageLink(out, "next", *next);
    out += "</nav>\n";
  }

  SiteInfo info_;
  std::string style_hash_, script_hash_;
};

}  // namespace

std::unique_ptr<SiteFormat> MakeHtmlFormat(const SiteInfo& info) {
  return std::make_unique<HtmlFormat>(info);
}

}  // namespace qh
