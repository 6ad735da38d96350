// Publishing a compiled help file as a static web site (HTML) or as pages
// for a wiki or a code forge (Markdown): an index page with the lines
// before the first chapter and the table of chapters, and one page per
// chapter, or everything on a single page.
//
// Pages are named by chapter number ("7.html"), never by a name from the
// file, and every text from the file is escaped. The export does no I/O of
// its own: it reads through the HelpFile and hands each page's text to a
// PageSink, a little at a time, so that its memory does not grow with the
// file.
#ifndef QH_EXPORTER_SITE_EXPORT_H_
#define QH_EXPORTER_SITE_EXPORT_H_

#include <memory>
#include <string>
#include <string_view>

#include "qhelp/help_file.h"

namespace qh {

// Where the pages go, one after another.
class PageSink {
 public:
  virtual ~PageSink() = default;
  // Starts the page `name`: a plain file name of letters, digits and one
  // dot ("index.html", "7.md"). 0 or an error code.
  virtual int Begin(const std::string& name) = 0;
  // Adds to the page begun last. 0 or an error code.
  virtual int Write(std::string_view text) = 0;
  // Ends that page. 0 or an error code.
  virtual int End() = 0;
  // The pages the sink can have open at once, each in a lane of its own
  // (0 .. Lanes() - 1), with the calls of different lanes made from
  // different threads at once: 1 unless the sink says more. The calls of
  // one lane come in order, as above; lane 0's are the calls above.
  virtual size_t Lanes() const { return 1; }
  virtual int BeginIn(size_t lane, const std::string& name) {
    (void)lane;
    return Begin(name);
  }
  virtual int WriteIn(size_t lane, std::string_view text) {
    (void)lane;
    return Write(text);
  }
  virtual int EndIn(size_t lane) {
    (void)lane;
    return End();
  }
};

struct ExportOptions {
  enum class Form { kHtml, kMarkdown };
  Form form = Form::kHtml;
  bool single = false;  // one page, with an anchor per chapter
  std::string title;    // the help file's name as the pages show it
  // The chapters are read (and their records decoded) on other threads as
  // well, each through a clone of the file (HelpFile::Clone), which reads
  // the one open file by position: the platform beneath must then take
  // reads of one handle from several threads at once. Unset: every chapter
  // is read and rendered on the calling thread.
  bool parallel = false;
};

// Why an export stopped.
struct ExportFailure {
  enum class Side {
    kNone,
    kRead,   // reading the help file failed: code is the system's
    kWrite,  // the sink failed: code is its error code, page the page
  };
  Side side = Side::kNone;
  int code = 0;
  std::string page;
};

// What an export met in the file besides its text.
struct ExportReport {
  size_t pages = 0;          // pages written in full
  size_t damaged_lines = 0;  // lines shown as damaged
  size_t cut_short = 0;      // texts that the end of the file cuts short
  size_t outside = 0;        // chapters whose lines lie outside the file

  bool sound() const { return damaged_lines == 0 && cut_short == 0 && outside == 0; }
};

// Writes every page of the file to sink. Damaged lines are shown as
// qunbuild writes them and marked; chapters cut short by the end of the
// file, or lying outside it, say so on their page. true when every page
// was written, with *report telling what was met; false with *failure set
// when a read or the sink failed (what reached the sink is then
// incomplete).
bool ExportSite(HelpFile& file, const ExportOptions& options, PageSink& sink,
                ExportReport* report, ExportFailure* failure);

}  // namespace qh

#endif  // QH_EXPORTER_SITE_EXPORT_H_
