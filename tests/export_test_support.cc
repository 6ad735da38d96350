/*
 * Runs the real compiler and exporter on files held in memory. CompileSource makes the bytes,
 * Export opens them through MemoryHelpFile and hands the result to ExportSite, and MemorySink
 * collects the pages while checking that they are begun, written and ended in turn.
 */
#include "tests/export_test_support.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "compiler/qbuild_driver.h"
#include "qhelp/help_file_on.h"

namespace qh {

std::string CompileSource(const std::vector<std::string>& lines) {
  std::string source;
  for (const std::string& line : lines) source += line + "\r\n";
  MemoryPlatform memory;
  memory.SetFile("help.txt", source);
  EXPECT_EQ(RunQbuild({"help.txt"}, memory), 0);
  return memory.FileBytes("help.HLX");
}

MemoryHelpFile::MemoryHelpFile(const std::string& bytes) {
  memory_.SetFile("help.HLX", bytes);
  OpenError error;
  // file_ is declared after memory_ and so is destroyed before the platform it was opened on.
  file_ = OpenHelpFileOn(memory_, "help.HLX", &error);
  EXPECT_NE(file_, nullptr) << error.message;
}

int MemorySink::Count() {
  // The count rises before the comparison, so the first call is 1 and a fail_at of 0 matches none.
  ++calls;
  return calls == fail_at ? 28 : 0;  // ENOSPC
}

int MemorySink::Begin(const std::string& name) {
  last_begun = name;
  if (int code = Count()) return code;
  EXPECT_EQ(open_pages, 0) << "a page begun before the last one ended";
  EXPECT_EQ(pages.count(name), 0u) << "page " << name << " twice";
  ++open_pages;
  current_ = name;
  order.push_back(name);
  // Makes the entry at once, so a page that gets no text still appears, as "".
  pages[name];
  return 0;
}

int MemorySink::Write(std::string_view text) {
  if (int code = Count()) return code;
  EXPECT_EQ(open_pages, 1);
  pages[current_] += text;
  largest_write = std::max(largest_write, text.size());
  return 0;
}

int MemorySink::End() {
  if (int code = Count()) return code;
  EXPECT_EQ(open_pages, 1);
  --open_pages;
  return 0;
}

std::map<std::string, std::string> Export(const std::string& compiled, ExportOptions options,
                                          ExportReport* report) {
  MemoryHelpFile file(compiled);
  MemorySink sink;
  ExportReport ignored;
  ExportFailure failure;
  if (!file.get()) return {};
  EXPECT_TRUE(ExportSite(*file.get(), options, sink, report ? report : &ignored, &failure))
      << failure.code << " " << failure.page;
  EXPECT_EQ(sink.open_pages, 0);
  return sink.pages;
}

std::string Between(const std::string& text, const std::string& begin, const std::string& end) {
  const size_t a = text.find(begin);
  if (a == std::string::npos) return "";
  const size_t b = text.find(end, a + begin.size());
  if (b == std::string::npos) return "";
  // For "<b>x</b>" between "<b>" and "</b>", a is 0 and b is 4, which leaves 4 - 0 - 3 = 1
  // character, "x".
  return text.substr(a + begin.size(), b - a - begin.size());
}

}  // namespace qh
