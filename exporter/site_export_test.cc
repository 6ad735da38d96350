#include "exporter/site_export.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "exporter/csp_hash.h"
#include "qhelp/help_file_on.h"
#include "tests/export_test_support.h"

namespace qh {
namespace {

const std::vector<std::string> kSource = {
    "Preface line",
    "",
    "\fAlpha First chapter",
    "See Beta, and \"Beta\".",
    "<tag> & \"q\"",
    "\fBeta",
    "\xC9\xCD\xBB",
    "back to Alpha",
    "\f",
    "",
    "  The start of an unnamed chapter's text  ",
};

ExportOptions Html(bool single = false) {
  ExportOptions options;
  options.title = "help.HLX";
  options.single = single;
  return options;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

uint32_t Get32(const std::string& f, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(f[at + i])} << (8 * i);
  return v;
}

void Put32(std::string& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
}

// Where each line record of a compiled file starts.
std::vector<size_t> Records(const std::string& f) {
  std::vector<size_t> at;
  for (size_t p = Get32(f, 21); p < f.size(); p += 1 + static_cast<uint8_t>(f[p])) at.push_back(p);
  return at;
}

TEST(HtmlSite, PagesOfAFile) {
  ExportReport report;
  auto pages = Export(CompileSource(kSource), Html(), &report);
  std::set<std::string> names;
  for (const auto& [name, text] : pages) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"index.html", "1.html", "2.html", "3.html"}));
  EXPECT_EQ(report.pages, 4u);
  EXPECT_TRUE(report.sound());

  const std::string& index = pages["index.html"];
  EXPECT_NE(index.find("<title>help.HLX</title>"), std::string::npos);
  EXPECT_NE(index.find("<pre id=\"text-0\" tabindex=\"0\">\nPreface line\n\n</pre>"),
            std::string::npos);
  // Each chapter's title, the rest of its chapter line, beside its name.
  EXPECT_NE(index.find("<tr><td class=\"number\">1</td><td><a href=\"1.html\">Alpha</a></td>"
                       "<td>First chapter</td><td class=\"lines\">3</td></tr>"),
            std::string::npos);
  // The chapter without a name shows the start of its text, marked.
  EXPECT_NE(index.find("<a href=\"3.html\"><span class=\"excerpt\" title=\"This chapter has no "
                       "name; the start of its text\">\xE2\x80\x9CThe start of an unnamed "
                       "chapter's text\xE2\x80\x9D</span></a>"),
            std::string::npos);

  const std::string& one = pages["1.html"];
  EXPECT_EQ(Between(one, "<pre id=\"text-1\" tabindex=\"0\">", "</pre>"),
            "\n<b class=\"heading\">Alpha First chapter</b>\n"
            "See <a href=\"2.html\">Beta</a>, and &quot;<a href=\"2.html\">Beta</a>&quot;.\n"
            "&lt;tag&gt; &amp; &quot;q&quot;\n");
  EXPECT_NE(one.find("<title>1 Alpha First chapter \xC2\xB7 help.HLX</title>"), std::string::npos);
  EXPECT_NE(one.find("<h1><span class=\"number\">1</span> Alpha First chapter</h1>"),
            std::string::npos);
  EXPECT_EQ(one.find("rel=\"prev\""), std::string::npos);
  EXPECT_EQ(Occurrences(one, "<a rel=\"next\" class=\"next\" href=\"2.html\">"), 2u);
  EXPECT_EQ(Occurrences(one, "<a href=\"index.html\">Contents</a>"), 2u);

  const std::string& two = pages["2.html"];
  EXPECT_EQ(Occurrences(two, "<a rel=\"prev\" href=\"1.html\">"), 2u);
  EXPECT_EQ(Occurrences(two, "href=\"3.html\""), 2u);
  EXPECT_NE(two.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\nback to <a href=\"1.html\">Alpha</a>\n"),
            std::string::npos);
  EXPECT_EQ(pages["3.html"].find("rel=\"next\""), std::string::npos);
}

// The policy lets exactly the page's own style sheet and script run.
TEST(HtmlSite, PolicyHashesTheInlineStyleAndScript) {
  auto pages = Export(CompileSource(kSource), Html());
  for (const auto& [name, page] : pages) {
    const std::string policy = Between(page, "http-equiv=\"Content-Security-Policy\" content=\"", "\"");
    ASSERT_FALSE(policy.empty()) << name;
    EXPECT_EQ(policy.rfind("default-src 'none'; ", 0), 0u) << name;
    EXPECT_NE(policy.find("style-src " + CspHashSource(Between(page, "<style>", "</style>"))),
              std::string::npos)
        << name;
    if (name == "index.html") {
      EXPECT_NE(policy.find("script-src " + CspHashSource(Between(page, "<script>", "</script>"))),
                std::string::npos);
    } else {
      EXPECT_EQ(page.find("<script"), std::string::npos) << name;
      EXPECT_EQ(policy.find("script-src"), std::string::npos) << name;
    }
    EXPECT_EQ(page.find("http:"), std::string::npos) << name;
    EXPECT_EQ(page.find("https:"), std::string::npos) << name;
  }
}

TEST(HtmlSite, HostileNamesAndTextStayText) {
  const std::vector<std::string> source = {
      "\f<script>alert(1)</script>", "<img src=x onerror=alert(1)>",
      "\f<svg/onload=alert(1)>",     "x\" onmouseover=\"alert(1)",
      "\f&amp;&lt;",                 "see <script>alert(1)</script> and <svg/onload=alert(1)",
  };
  auto pages = Export(CompileSource(source), Html());
  ASSERT_EQ(pages.size(), 4u);
  for (const auto& [name, page] : pages) {
    EXPECT_EQ(Occurrences(page, "<script"), name == "index.html" ? 1u : 0u) << name;
    EXPECT_EQ(page.find("<img"), std::string::npos) << name;
    EXPECT_EQ(page.find("<svg"), std::string::npos) << name;
    EXPECT_EQ(page.find("\" onmouseover"), std::string::npos) << name;
  }
  EXPECT_NE(pages["index.html"].find("<a href=\"1.html\">&lt;script&gt;alert(1)&lt;/sc</a>"),
            std::string::npos);
  // qbuild cuts the name to 20 characters.
  EXPECT_NE(pages["2.html"].find("<h1><span class=\"number\">2</span> &lt;svg/onload=alert(1)</h1>"),
            std::string::npos);
  EXPECT_NE(pages["3.html"].find("<title>3 &amp;amp;&amp;lt; \xC2\xB7 help.HLX</title>"),
            std::string::npos);
  // A hostile file name is escaped too, and repaired where it is not UTF-8.
  ExportOptions options = Html();
  options.title = "<b>\xE9.HLX";
  auto named = Export(CompileSource(source), options);
  EXPECT_NE(named["index.html"].find("<h1>&lt;b&gt;\xEF\xBF\xBD.HLX</h1>"), std::string::npos);
}

TEST(HtmlSite, DamageIsShownAsQunbuildWritesItAndMarked) {
  std::string compiled = CompileSource(kSource);
  const std::vector<size_t> records = Records(compiled);
  ASSERT_EQ(records.size(), kSource.size());
  // Line 2 of chapter 1 ("See Beta...") names table 12, which does not exist.
  std::string damaged = compiled;
  damaged[records[3] + 1] = static_cast<char>((damaged[records[3] + 1] & 0xF0) | 12);
  ExportReport report;
  auto pages = Export(damaged, Html(), &report);
  EXPECT_EQ(report.damaged_lines, 1u);
  const std::string& one = pages["1.html"];
  const std::string span = Between(one, "<span class=\"damaged\" id=\"c1-l1\" title=\"", "</span>");
  ASSERT_FALSE(span.empty()) << one;
  // Table numbers 12 to 15 give qunbuild an empty line.
  EXPECT_EQ(span.substr(span.find("\">")), "\">");
  EXPECT_NE(one.find("<li><a href=\"#c1-l1\">line 2</a>: "), std::string::npos);

  // Cut off inside the last chapter's last record, and a chapter whose
  // Offset points past the line records.
  std::string cut = compiled.substr(0, records.back() + 2);
  Put32(cut, 27 * 2 + 21, 0x7FFFFF00);
  auto broken = Export(cut, Html(), &report);
  EXPECT_EQ(report.cut_short, 1u);
  EXPECT_EQ(report.outside, 1u);
  EXPECT_NE(broken["3.html"].find("<p>The file ends after 2 of this chapter's 3 lines.</p>"),
            std::string::npos);
  EXPECT_EQ(Between(broken["3.html"], "<pre id=\"text-3\" tabindex=\"0\">", "</pre>"), "\n\n\n");
  EXPECT_EQ(broken["2.html"].find("<pre"), std::string::npos);
  EXPECT_NE(broken["2.html"].find("lie outside the file"), std::string::npos);
}

TEST(HtmlSite, FileWithoutChapters) {
  auto pages = Export(CompileSource({"only", "lines"}), Html());
  ASSERT_EQ(pages.size(), 1u);
  const std::string& index = pages["index.html"];
  EXPECT_NE(index.find("<pre id=\"text-0\" tabindex=\"0\">\nonly\nlines\n</pre>"), std::string::npos);
  EXPECT_NE(index.find("This file has no chapters"), std::string::npos);
  EXPECT_EQ(index.find("<script"), std::string::npos);
  EXPECT_EQ(index.find("<table"), std::string::npos);
}

TEST(HtmlSite, SinglePageLinksItsOwnAnchors) {
  auto pages = Export(CompileSource(kSource), Html(true));
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages["index.html"];
  std::set<std::string> ids;
  const std::regex id("id=\"([^\"]+)\"");
  for (std::sregex_iterator m(page.begin(), page.end(), id), end; m != end; ++m)
    EXPECT_TRUE(ids.insert((*m)[1]).second) << "id twice: " << (*m)[1];
  const std::regex href("href=\"([^\"]*)\"");
  size_t links = 0;
  for (std::sregex_iterator m(page.begin(), page.end(), href), end; m != end; ++m) {
    const std::string target = (*m)[1];
    ASSERT_EQ(target[0], '#') << target;
    EXPECT_EQ(ids.count(target.substr(1)), 1u) << target;
    ++links;
  }
  EXPECT_GT(links, 10u);
  for (size_t k = 0; k <= 3; ++k) EXPECT_EQ(ids.count("text-" + std::to_string(k)), 1u) << k;
  EXPECT_NE(page.find("See <a href=\"#chapter-2\">Beta</a>"), std::string::npos);
  EXPECT_EQ(Occurrences(page, "<script"), 1u);
}

TEST(MarkdownSite, FencesLinksAndEscapes) {
  const std::vector<std::string> source = {
      "\fOne", "````", "   ```` x", "    `````", "see Two_x", "\fTwo_x", "back to One",
  };
  ExportOptions options = Html();
  options.form = ExportOptions::Form::kMarkdown;
  auto pages = Export(CompileSource(source), options);
  ASSERT_EQ(pages.size(), 3u);
  const std::string& one = pages["1.md"];
  // The longest run of backticks that begins a line (after up to three
  // blanks) is 4; a line indented by four is code, not a fence.
  EXPECT_NE(one.find("# 1 One\n\n`````text\nOne\n````\n   ```` x\n    `````\nsee Two_x\n`````\n"),
            std::string::npos)
      << one;
  EXPECT_NE(one.find("Named in the text: [Two\\_x (#2)](2.md)"), std::string::npos);
  EXPECT_NE(one.find("[Contents](index.md) \xC2\xB7 [2 Two\\_x](2.md) \xE2\x86\x92"),
            std::string::npos);
  EXPECT_NE(pages["2.md"].find("```text\n"), std::string::npos) << "the fence is chosen per text";
  EXPECT_NE(pages["index.md"].find("| 2 | [Two\\_x](2.md) |  | 2 |"), std::string::npos);
  options.single = true;
  auto single = Export(CompileSource(source), options);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_NE(single["index.md"].find("<a id=\"chapter-2\"></a>\n\n## 2 Two\\_x"), std::string::npos);
  EXPECT_NE(single["index.md"].find("[Two\\_x (#2)](#chapter-2)"), std::string::npos);
}

// Three chapters named SHELL: each one's own name links nowhere in it, and
// everywhere else to the first; the index and the pages give their titles;
// Markdown names each chapter it lists by name, title and number.
TEST(SharedNames, LinksAndTitles) {
  const std::vector<std::string> source = {
      "\fSHELL GRAMMAR", "see HISTORY",       "\fHISTORY",         "kept by the SHELL",
      "\fSHELL BUILTIN COMMANDS", "in the SHELL; see HISTORY", "\fSHELL VARIABLES",
      "set by the SHELL",
  };
  auto pages = Export(CompileSource(source), Html());
  for (const char* page : {"1.html", "3.html", "4.html"})
    EXPECT_EQ(Occurrences(Between(pages[page], "<pre", "</pre>"), "href=\"1.html\""), 0u) << page;
  EXPECT_EQ(Between(pages["2.html"], "<pre", "</pre>"),
            " id=\"text-2\" tabindex=\"0\">\n<b class=\"heading\">HISTORY</b>\n"
            "kept by the <a href=\"1.html\">SHELL</a>\n");
  EXPECT_EQ(Between(pages["3.html"], "<pre", "</pre>"),
            " id=\"text-3\" tabindex=\"0\">\n<b class=\"heading\">SHELL BUILTIN COMMANDS</b>\n"
            "in the SHELL; see <a href=\"2.html\">HISTORY</a>\n");
  const std::string& index = pages["index.html"];
  EXPECT_NE(index.find("<a href=\"3.html\">SHELL</a></td><td>BUILTIN COMMANDS</td>"),
            std::string::npos) << index;
  EXPECT_NE(pages["4.html"].find("<a rel=\"prev\" href=\"3.html\">\xE2\x86\x90 "
                                 "<span class=\"number\">3</span> SHELL BUILTIN COMMANDS</a>"),
            std::string::npos) << pages["4.html"];
  ExportOptions options = Html();
  options.form = ExportOptions::Form::kMarkdown;
  auto md = Export(CompileSource(source), options);
  EXPECT_NE(md["3.md"].find("```text\nSHELL BUILTIN COMMANDS\nin the SHELL; see HISTORY\n```\n"
                            "\nNamed in the text: [HISTORY (#2)](2.md)\n"),
            std::string::npos) << md["3.md"];
  EXPECT_NE(md["2.md"].find("Named in the text: [SHELL GRAMMAR (#1)](1.md)\n"), std::string::npos);
  EXPECT_NE(md["index.md"].find("| 3 | [SHELL](3.md) | BUILTIN COMMANDS | 2 |"), std::string::npos);
  EXPECT_NE(md["3.md"].find("# 3 SHELL BUILTIN COMMANDS\n"), std::string::npos);
}

// The fence is longer than every run of backticks or tildes that begins a
// line as the page shows it (a NUL as a blank), over all the runs of a
// long chapter; and a page reaches the sink a run at a time, so that what
// is in flight does not grow with the chapter.
TEST(MarkdownSite, TheFenceOfALongChapterIsChosenOverAllItsRuns) {
  std::vector<std::string> source = {"\fLong"};
  for (int i = 1; i <= 6000; ++i)
    source.push_back(i == 4500 ? "  ````````" : "row " + std::to_string(i) + std::string(200, 'r'));
  source.push_back("\fNul");
  source.push_back(std::string("\0\0\0`````", 8));
  source.push_back("\fTilde");
  source.push_back("~~~~~~");
  // A chapter line is written without its form feed: its backticks begin
  // the line.
  source.push_back("\f````````````");
  const std::string compiled = CompileSource(source);
  for (bool parallel : {false, true}) {
    ExportOptions options = Html();
    options.form = ExportOptions::Form::kMarkdown;
    options.parallel = parallel;
    MemoryHelpFile file(compiled);
    MemorySink sink;
    ExportReport report;
    ExportFailure failure;
    ASSERT_TRUE(ExportSite(*file.get(), options, sink, &report, &failure));
    const std::string& long_page = sink.pages["1.md"];
    EXPECT_EQ(Occurrences(long_page, "\n`````````text\n"), 1u) << parallel;
    EXPECT_EQ(Occurrences(long_page, "\n`````````\n\n"), 1u) << parallel;
    EXPECT_EQ(Occurrences(long_page, "\nrow "), 5999u);
    EXPECT_NE(sink.pages["2.md"].find("\n``````text\n"), std::string::npos) << sink.pages["2.md"];
    // The chapter line as the page holds it, without its form feed.
    EXPECT_NE(sink.pages["3.md"].find("\n```````text\nTilde\n~~~~~~\n```````\n"),
              std::string::npos)
        << sink.pages["3.md"];
    EXPECT_NE(sink.pages["4.md"].find("\n`````````````text\n````````````\n`````````````\n"),
              std::string::npos)
        << sink.pages["4.md"];
    EXPECT_LT(sink.largest_write, 640u * 1024) << "a chapter of 1.2 MB in one piece";
  }
}

// A sink that fails at any call stops the export there, naming the page.
TEST(ExportFailures, EverySinkFailureIsReported) {
  const std::string compiled = CompileSource(kSource);
  for (bool single : {false, true}) {
    MemoryHelpFile whole(compiled);
    MemorySink counting;
    ExportReport report;
    ExportFailure failure;
    ASSERT_TRUE(ExportSite(*whole.get(), Html(single), counting, &report, &failure));
    for (int n = 1; n <= counting.calls; ++n) {
      MemoryHelpFile file(compiled);
      MemorySink sink;
      sink.fail_at = n;
      EXPECT_FALSE(ExportSite(*file.get(), Html(single), sink, &report, &failure)) << n;
      EXPECT_EQ(failure.side, ExportFailure::Side::kWrite) << n;
      EXPECT_EQ(failure.code, 28) << n;
      EXPECT_EQ(failure.page, sink.last_begun) << n;
      EXPECT_EQ(sink.calls, n) << "nothing after the failure";
    }
  }
}

TEST(ExportFailures, AReadFailureIsReported) {
  MemoryPlatform memory;
  memory.SetFile("help.HLX", CompileSource(kSource));
  for (int nth = 1; nth <= 3; ++nth) {
    FaultPlatform faults(memory);
    OpenError error;
    auto file = OpenHelpFileOn(faults, "help.HLX", &error);
    ASSERT_NE(file, nullptr);
    faults.AddFault({FakeOp::kRead, faults.Calls(FakeOp::kRead) + nth, false, 5, -1, ""});
    MemorySink sink;
    ExportReport report;
    ExportFailure failure;
    EXPECT_FALSE(ExportSite(*file, Html(), sink, &report, &failure));
    EXPECT_EQ(failure.side, ExportFailure::Side::kRead);
    EXPECT_EQ(failure.code, 5);
  }
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

// Chapters read on other threads, each from a file of its own, give the
// same pages; a file that does not open again, or a read that fails on
// one of those threads, fails the export.
// A chapter longer than one worker's run of lines: its page holds every
// line once and in order, and the notes gathered from all its runs. Rows
// whose records are short are read in longer runs than rows of rare
// characters, whose records are long.
TEST(ExportThreads, ALongChapterIsWholeAcrossItsRuns) {
  const struct {
    std::string row;
    int lines;
  } kinds[] = {{"row", 2800}, {"row ~^{}|~^{}|~^{}|~^{}|~^{}|~^{}|~^{}|~^{}|~^{}|~^{}|", 700}};
  for (const auto& kind : kinds) {
    const int n = kind.lines, damaged[] = {n * 3 / 7, n * 6 / 7}, cut = n * 13 / 14;
    std::vector<std::string> source = {"\fLong"};
    for (int i = 1; i <= n; ++i) source.push_back(kind.row + " " + std::to_string(i));
    std::string compiled = CompileSource(source);
    const std::vector<size_t> records = Records(compiled);
    ASSERT_EQ(records.size(), source.size());
    for (int line : damaged)  // table 12 names no table: an empty line
      compiled[records[line] + 1] = static_cast<char>((compiled[records[line] + 1] & 0xF0) | 12);
    compiled.resize(records[cut] + 2);  // the file ends inside line `cut`'s record
    std::string text = "<b class=\"heading\">Long</b>\n";
    for (int i = 1; i < cut; ++i)
      text += i == damaged[0] || i == damaged[1] ? "\n" : kind.row + " " + std::to_string(i) + "\n";
    const auto note = [](int line) {
      return "<li><a href=\"#c1-l" + std::to_string(line) + "\">line " + std::to_string(line + 1) +
             "</a>: ";
    };

    for (bool workers : {false, true}) {
      ExportOptions options = Html();
      options.parallel = workers;
      ExportReport report;
      auto pages = Export(compiled, options, &report);
      const std::string& page = pages["1.html"];
      const std::string shown = std::regex_replace(
          Between(page, "<pre id=\"text-1\" tabindex=\"0\">\n", "</pre>"),
          std::regex("<span class=\"damaged\"[^>]*>|</span>"), "");
      EXPECT_EQ(shown, text) << workers << " " << n;
      EXPECT_EQ(report.damaged_lines, 2u);
      EXPECT_EQ(report.cut_short, 1u);
      EXPECT_NE(page.find(note(damaged[0])), std::string::npos);
      EXPECT_NE(page.find(note(damaged[1])), std::string::npos);
      EXPECT_NE(page.find("<p>The file ends after " + std::to_string(cut) +
                          " of this chapter's " + std::to_string(n + 1) + " lines.</p>"),
                std::string::npos);
      EXPECT_EQ(Occurrences(page, "</html>"), 1u);
    }
  }
}

// Lines whose records are short but whose text is long (a run of quotes
// packs into a few bytes, and each is written as &quot;): a run's text
// stops growing part of the way, and the rest of its lines follow it, in
// order, on every page form.
TEST(ExportThreads, ARunWhoseTextGrowsLongIsWholeToo) {
  std::vector<std::string> source = {"\fQuotes"};
  std::string text = "<b class=\"heading\">Quotes</b>\n";
  for (int i = 1; i <= 1500; ++i) {
    const std::string number = std::to_string(i) + " ";
    source.push_back(number + std::string(200, '"'));
    text += number;
    for (int k = 0; k < 200; ++k) text += "&quot;";
    text += "\n";
  }
  source.push_back("\fAfter");
  source.push_back("the end");
  const std::string compiled = CompileSource(source);
  for (bool single : {false, true}) {
    for (bool workers : {false, true}) {
      ExportOptions options = Html(single);
      options.parallel = workers;
      auto pages = Export(compiled, options);
      const std::string& page = pages[single ? "index.html" : "1.html"];
      EXPECT_EQ(Between(page, "<pre id=\"text-1\" tabindex=\"0\">\n", "</pre>"), text)
          << single << workers;
      EXPECT_NE(Between(page + pages["2.html"], "<pre id=\"text-2\" tabindex=\"0\">\n", "</pre>")
                    .find("the end"),
                std::string::npos);
    }
  }
}

TEST(ExportThreads, ReadingOnWorkersGivesTheSamePages) {
  std::vector<std::string> source = kSource;
  for (int k = 0; k < 40; ++k) {
    source.push_back("\fChapter" + std::to_string(k) + " see Alpha and Chapter" +
                     std::to_string(k / 2));
    for (int i = 0; i < k; ++i) source.push_back("\xB3 line " + std::to_string(i) + " \xB3");
  }
  const std::string compiled = CompileSource(source);
  MemoryPlatform memory;
  memory.SetFile("help.HLX", compiled);
  for (bool single : {false, true}) {
    for (auto form : {ExportOptions::Form::kHtml, ExportOptions::Form::kMarkdown}) {
      ExportOptions options = Html(single);
      options.form = form;
      const auto alone = Export(compiled, options);
      options.parallel = true;
      EXPECT_EQ(Export(compiled, options), alone) << single;
    }
  }
  // The workers read the file that was opened once, through the handle
  // opened then: a read of it that fails, on any thread, fails the export.
  for (int nth : {3, 5, 12}) {
    FaultPlatform faults(memory);
    OpenError error;
    std::unique_ptr<HelpFile> file = OpenHelpFileOn(faults, "help.HLX", &error);
    ASSERT_NE(file, nullptr);
    ExportOptions options = Html();
    options.parallel = true;
    faults.AddFault({FakeOp::kRead, nth, false, 5, -1, ""});
    MemorySink sink;
    ExportReport report;
    ExportFailure failure;
    EXPECT_FALSE(ExportSite(*file, options, sink, &report, &failure)) << nth;
    EXPECT_EQ(failure.side, ExportFailure::Side::kRead) << nth;
    EXPECT_EQ(failure.code, 5) << nth;
    EXPECT_EQ(faults.Calls(FakeOp::kOpen), 1) << nth;
  }
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

// A file without chapters whose last record is cut off: its text says so.
TEST(HtmlSite, ACutFileWithoutChaptersSaysSo) {
  const std::string compiled = CompileSource({"one", "two", "three"});
  ExportReport report;
  auto pages = Export(compiled.substr(0, compiled.size() - 1), Html(), &report);
  EXPECT_EQ(report.cut_short, 1u);
  EXPECT_NE(pages["index.html"].find("<pre id=\"text-0\" tabindex=\"0\">\none\ntwo\n</pre>\n"
                                     "<aside class=\"notes\" aria-label=\"Damage in the text "
                                     "above\">\n<p>The file ends inside a "
                                     "line record after these 2 lines.</p>"),
            std::string::npos)
      << pages["index.html"];
}

}  // namespace
}  // namespace qh
