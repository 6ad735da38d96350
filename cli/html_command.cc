/*
 * Turns a compiled help file into HTML or Markdown pages, either as one page on standard output or
 * as a set of pages in a folder. HtmlCommand opens the file and hands it to ExportSite with a
 * PageSink, which passes the page text on to the console or to a SiteFolder. For a folder the
 * order is Prepare, export, then Publish, or Abandon when the export fails. Damage in the help
 * file does not stop the export: it is collected in the report and changes the message and exit
 * code at the end.
 */
#include "cli/html_command.h"

#include <cerrno>
#include <memory>

#include "cli/qhelp_driver.h"
#include "cli/shown_names.h"
#include "exporter/site_export.h"
#include "platform/block_io.h"
#include "platform/error_codes.h"
#include "platform/site_folder.h"
#include "platform/standard_input.h"
#include "qhelp/display.h"
#include "qhelp/help_file_on.h"

namespace qh {
namespace {

// The file's name without its folders, as the pages show it.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "docs/a.HLX" gives "a.HLX"; a path without a slash comes back whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only 1 takes the singular, so 0 gives "0 pages".
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "3 damaged lines, 1 chapter cut short": what the pages mark.
std::string DamageSummary(const ExportReport& r) {
  std::string text;
  // The comma goes in only once text holds something, so whichever kind of damage comes first
  // starts the summary cleanly.
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  if (r.damaged_lines) add(Count(r.damaged_lines, "damaged line", "damaged lines"));
  if (r.cut_short) add(Count(r.cut_short, "text cut short", "texts cut short"));
  if (r.outside) add(Count(r.outside, "chapter outside the file", "chapters outside the file"));
  return text;
}

// The export's pages, written into the folder.
class FolderPages : public PageSink {
 public:
  // Keeps a reference only, so the folder must outlive this sink.
  explicit FolderPages(SiteFolder& folder) : folder_(folder) {}
  int Begin(const std::string& name) override { return folder_.Begin(name); }
  int Write(std::string_view text) override { return folder_.Write(text); }
  int End() override { return folder_.End(); }
  size_t Lanes() const override { return SiteFolder::kLanes; }
  int BeginIn(size_t lane, const std::string& name) override { return folder_.BeginIn(lane, name); }
  int WriteIn(size_t lane, std::string_view text) override { return folder_.WriteIn(lane, text); }
  int EndIn(size_t lane) override { return folder_.EndIn(lane); }

 private:
  SiteFolder& folder_;
};

// The single page, written to standard output.
class ConsolePage : public PageSink {
 public:
  explicit ConsolePage(Streams& io) : io_(io) {}
  int Begin(const std::string&) override { return 0; }
  int Write(std::string_view text) override {
    // No error is returned from here, so a failed export to the console can only come from reading
    // the help file; HtmlCommand words its message on that basis.
    io_.Out(text);
    return 0;
  }
  // What cannot be written shows when the program checks its console.
  int End() override { return 0; }

 private:
  Streams& io_;
};

}  // namespace

int HtmlCommand(Streams& io, const CommandArgs& args) {
  const std::string& name = args.operands[0];
  // Trailing slashes go, so "out//" becomes "out" and messages can add "/" and a page name; a lone
  // "/" stays.
  std::string dir = args.Value("output", "");
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // For messages only; the folder itself is opened by the unaltered dir.
  const std::string shown_dir = TerminalSafe(dir);
  const bool markdown = args.Has("markdown");

  int exit = kQhelpOk;
  std::unique_ptr<HelpFile> file = OpenForCommand(io, name, &exit);
  if (!file) return exit;

  ExportOptions options;
  options.form = markdown ? ExportOptions::Form::kMarkdown : ExportOptions::Form::kHtml;
  options.single = args.Has("single");
  options.title = BaseName(ShownName(name));
  options.parallel = true;
  ExportReport report;
  ExportFailure failure;
  if (dir == kStandardStream) {
    // One page, to standard output (the driver refuses - without --single).
    ConsolePage page(io);
    if (!ExportSite(*file, options, page, &report, &failure)) {
      io.Message(ShownName(name) + ": cannot read: " + ErrorText(failure.code));
      return kQhelpTrouble;
    }
    // The page has already been written by now, so damage changes only the exit code and adds a
    // message.
    if (!report.sound()) {
      io.Message(ShownName(name) + ": damaged: " + DamageSummary(report) +
                 ", marked on the page (qhelp verify tells more)");
      return kQhelpProblems;
    }
    return kQhelpOk;
  }

  SiteFolder folder(io.os, dir);
  // Standard input has no path, so an empty name is passed for it beside the open file's handle.
  if (!folder.Prepare(args.Has("force"), HandleOf(*file),
                      name == kStandardInputName ? "" : name)) {
    io.Message(folder.problem());
    return kQhelpTrouble;
  }
  FolderPages pages(folder);
  if (!ExportSite(*file, options, pages, &report, &failure)) {
    std::string message =
        failure.side == ExportFailure::Side::kRead
            ? ShownName(name) + ": cannot read: " + ErrorText(failure.code)
            : shown_dir + "/" + failure.page + ": cannot write: " + ErrorText(failure.code);
    // Abandon runs before problem() is read, since the condition is evaluated first; its result
    // decides which ending the message gets.
    message += folder.Abandon() ? "; " + shown_dir + " is left as it was"
                                : "; " + shown_dir + " is left as it was, but " + folder.problem();
    io.Message(message);
    return kQhelpTrouble;
  }
  if (!folder.Publish()) {
    io.Message(folder.problem());
    return kQhelpTrouble;
  }
  const std::string index = markdown ? "index.md" : "index.html";
  io.Out(shown_dir + ": " + Count(report.pages, "page", "pages") + " (start at " + shown_dir +
         "/" + index + ")\n");
  // Checked after Publish, so a damaged help file still leaves its pages in the folder, but the
  // command ends with kQhelpProblems.
  if (!report.sound()) {
    io.Message(ShownName(name) + ": damaged: " + DamageSummary(report) +
               ", marked on the pages (qhelp verify tells more)");
    return kQhelpProblems;
  }
  return kQhelpOk;
}

}  // namespace qh
