// The forms an export can take (HTML, Markdown): each turns the parts of a
// help file into the text of its pages. The walk over the file that calls
// them, in the order below, is in site_export.cc.
//
// A site of pages: the index page is IndexBegin, the text of the lines
// before the first chapter (when there are any), the table of chapters,
// IndexEnd; then one page per chapter, ChapterBegin, its text, ChapterEnd.
// A single page: the same index without IndexEnd, every chapter after it,
// then IndexEnd.
// A text is TextBegin, TextLine for each line, TextEnd, and then Notes.
// A chapter's lines may be rendered in runs on other threads, each run by
// a form of its own: TextLine keeps nothing from one line for another, and
// what the form writes around the lines it learns from TextFacts.
#ifndef QH_EXPORTER_SITE_FORMAT_H_
#define QH_EXPORTER_SITE_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qhelp/help_file.h"
#include "qhelp/links.h"

namespace qh {

// A chapter as the pages name it.
struct ChapterLabel {
  size_t number = 0;
  std::string name;     // code page 437; empty for a chapter without a name
  // The rest of its chapter line (see qhelp/titles.h), code page 437, and
  // whether it was cut.
  std::string title;
  bool title_cut = false;
  // For a chapter without a name: the start of its first line with text
  // (code page 437, possibly empty), and whether it was cut.
  std::string excerpt;
  bool excerpt_cut = false;
  uint16_t lines = 0;   // its LineCount
};

// What a page says beside a text's lines.
struct TextNotes {
  struct Damaged {
    size_t line;          // from 0, in its section
    std::string problem;  // in words
  };
  std::vector<Damaged> damaged;  // the lines shown that are damaged
  size_t shown = 0;              // lines shown
  bool cut_short = false;        // the file ends before the chapter's last line
  bool outside = false;          // the chapter's lines lie outside the file

  bool empty() const { return damaged.empty() && !cut_short && !outside; }
};

// What a text's lines tell the form for what it writes before and after
// them, gathered from every line first.
struct TextFacts {
  size_t survey = 0;          // the largest Survey of its lines
  std::vector<size_t> named;  // the chapters its links name, once each, in order
};

// What a page says of a text that the end of the file cuts short, in
// words (chapter: null for the lines before the first chapter).
std::string CutShort(const TextNotes& notes, const ChapterLabel* chapter);

class SiteFormat {
 public:
  virtual ~SiteFormat() = default;

  // The file names of the pages.
  virtual std::string IndexPage() const = 0;
  virtual std::string ChapterPage(size_t chapter) const = 0;

  // A form that must see a text's lines before it writes them (Markdown
  // chooses its code fence so) is handed each of them here first; the
  // largest answer of a text's lines comes to TextBegin and TextEnd as
  // TextFacts::survey. Safe to call on several threads at once.
  virtual bool WantsSurvey() const { return false; }
  virtual size_t Survey(const Line& line) const {
    (void)line;
    return 0;
  }

  virtual void IndexBegin(std::string& out) = 0;
  virtual void TableBegin(std::string& out) = 0;
  virtual void TableRow(std::string& out, const ChapterLabel& chapter) = 0;
  virtual void TableEnd(std::string& out) = 0;
  virtual void IndexEnd(std::string& out) = 0;
  // prev and next are null at the first and the last chapter.
  virtual void ChapterBegin(std::string& out, const ChapterLabel& chapter,
                            const ChapterLabel* prev, const ChapterLabel* next) = 0;
  virtual void ChapterEnd(std::string& out, const ChapterLabel& chapter,
                          const ChapterLabel* prev, const ChapterLabel* next) = 0;
  // section: 0 for the lines before the first chapter, else the chapter.
  virtual void TextBegin(std::string& out, size_t section, const TextFacts& facts) = 0;
  // links: the words of the line that name a chapter, by the link rule.
  virtual void TextLine(std::string& out, const Line& line, const std::vector<Link>& links) = 0;
  virtual void TextEnd(std::string& out, size_t section, const TextFacts& facts) = 0;
  virtual void Notes(std::string& out, size_t section, const ChapterLabel* chapter,
                     const TextNotes& notes) = 0;
};

// What every form needs to know of the export.
struct SiteInfo {
  std::string title;  // the help file's name, any bytes (not UTF-8 is repaired)
  bool single = false;
  size_t chapters = 0;
  // Chapter k is (*labels)[k - 1]: filled before the first text is begun.
  const std::vector<ChapterLabel>* labels = nullptr;
};

std::unique_ptr<SiteFormat> MakeHtmlFormat(const SiteInfo& info);
std::unique_ptr<SiteFormat> MakeMarkdownFormat(const SiteInfo& info);

}  // namespace qh

#endif  // QH_EXPORTER_SITE_FORMAT_H_
