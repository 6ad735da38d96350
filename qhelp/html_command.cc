/*
 * Exports one help file as a folder of pages. HtmlCommand sorts its words, opens the file,
 * prepares the folder and lets ExportSite fill it, then publishes the folder, or abandons it if
 * the export failed. The file is opened before the folder is prepared, so one that cannot be
 * opened ends the command with the folder untouched. Damage found during the export does not hold
 * the pages back: they are published, and a message and the exit code tell of it.
 */
#include "qhelp/html_command.h"

#include <cerrno>
#include <memory>

#include "exporter/site_export.h"
#include "platform/error_codes.h"
#include "qhelp/help_file_on.h"
#include "qhelp/qhelp_driver.h"
#include "qhelp/site_folder.h"

namespace qh {
namespace {

struct HtmlArgs {
  std::string file, dir;
  bool force = false, single = false, markdown = false;
};

// The file's name without its folders, as the pages show it.
std::string BaseName(const std::string& path) {
  // "docs/a.HLX" gives "a.HLX"; a path without a slash is the name already.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only 1 takes the singular: "1 page", but "0 pages".
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "3 damaged lines, 1 chapter cut short": what the pages mark.
std::string DamageSummary(const ExportReport& r) {
  std::string text;
  // The comma goes in only when text already holds a part, so a count of zero leaves no stray one:
  // 3 damaged lines and 1 text cut short give "3 damaged lines, 1 text cut short".
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  if (r.damaged_lines) add(Count(r.damaged_lines, "damaged line", "damaged lines"));
  if (r.cut_short) add(Count(r.cut_short, "text cut short", "texts cut short"));
  if (r.outside) add(Count(r.outside, "chapter outside the file", "chapters outside the file"));
  return text;
}

}  // namespace

int HtmlCommand(Streams& io, const std::vector<std::string>& args, const CommandHelp& help) {
  HtmlArgs a;
  std::vector<std::string> operands;
  bool options_done = false;
  bool have_dir = false;
  // Starts at 1, as args[0] is no option or operand of this command.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      io.Out(help.text);
      return kQhelpOk;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 == args.size()) return help.usage_error("html: " + arg + " needs a folder");
      // Takes the next word even if it starts with a dash; a later folder replaces an earlier one.
      a.dir = args[++i];
      have_dir = true;
    } else if (arg.rfind("--output=", 0) == 0) {
      // 9 is the length of "--output=". Nothing after it leaves dir empty with have_dir set, which
      // is why both are tested below.
      a.dir = arg.substr(9);
      have_dir = true;
    } else if (arg == "--force") {
      a.force = true;
    } else if (arg == "--single") {
      a.single = true;
    } else if (arg == "--markdown") {
      a.markdown = true;
    } else {
      return help.usage_error("html: unknown option '" + arg + "'");
    }
  }
  if (operands.size() != 1)
    return help.usage_error(std::string("html: expected one FILE.HLX") +
                            (operands.empty() ? "" : ", got more"));
  if (!have_dir || a.dir.empty()) return help.usage_error("html: -o DIR names no folder");
  a.file = operands[0];
  while (a.dir.size() > 1 && a.dir.back() == '/') a.dir.pop_back();

  OpenError error;
  std::unique_ptr<HelpFile> file = OpenHelpFileOn(io.os, a.file, &error);
  if (!file) {
    // A system error ends in kQhelpTrouble, any other reason for not opening the file in
    // kQhelpProblems.
    if (error.kind == OpenError::Kind::kSystem) {
      io.Message(a.file + ": cannot open: " + error.message);
      return kQhelpTrouble;
    }
    io.Message(a.file + ": " + error.message + "; nothing is written (qhelp verify tells more)");
    return kQhelpProblems;
  }

  SiteFolder folder(io.os, a.dir);
  if (!folder.Prepare(a.force)) {
    io.Message(folder.problem());
    return kQhelpTrouble;
  }
  ExportOptions options;
  options.form = a.markdown ? ExportOptions::Form::kMarkdown : ExportOptions::Form::kHtml;
  options.single = a.single;
  options.title = BaseName(a.file);
  // Holds io and a by reference, so it may be called only while this function runs. The code is
  // set even when the file opens and means something only with a null result; a failure that is
  // not the system's becomes EIO.
  options.open_again = [&io, &a](int* code) {
    OpenError again;
    std::unique_ptr<HelpFile> opened = OpenHelpFileOn(io.os, a.file, &again);
    *code = again.kind == OpenError::Kind::kSystem ? again.code : EIO;
    return opened;
  };
  ExportReport report;
  ExportFailure failure;
  if (!ExportSite(*file, options, folder, &report, &failure)) {
    std::string message =
        failure.side == ExportFailure::Side::kRead
            ? a.file + ": cannot read: " + ErrorText(failure.code)
            : a.dir + "/" + failure.page + ": cannot write: " + ErrorText(failure.code);
    // Abandon runs first, and problem() is asked only if it returned false.
    message += folder.Abandon() ? "; " + a.dir + " is left as it was"
                                : "; " + a.dir + " is left as it was, but " + folder.problem();
    io.Message(message);
    return kQhelpTrouble;
  }
  if (!folder.Publish()) {
    io.Message(folder.problem());
    return kQhelpTrouble;
  }
  const std::string index = a.markdown ? "index.md" : "index.html";
  io.Out(a.dir + ": " + Count(report.pages, "page", "pages") + " (start at " + a.dir + "/" +
         index + ")\n");
  // By now the pages are published, so damage changes only the message and the exit code.
  if (!report.sound()) {
    io.Message(a.file + ": damaged: " + DamageSummary(report) +
               ", marked on the pages (qhelp verify tells more)");
    return kQhelpProblems;
  }
  return kQhelpOk;
}

}  // namespace qh
