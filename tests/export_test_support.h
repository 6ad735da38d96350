// Test support of the exporter: help files compiled in memory by the real
// qbuild, and a sink that keeps the pages (or fails on request).
#ifndef QH_TESTS_EXPORT_TEST_SUPPORT_H_
#define QH_TESTS_EXPORT_TEST_SUPPORT_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exporter/site_export.h"
#include "platform/fake_platform.h"
#include "qhelp/help_file.h"

namespace qh {

// The compiled help file of a source (lines joined with CR LF, a chapter
// line begun by "\f"), as qbuild writes it.
std::string CompileSource(const std::vector<std::string>& lines);

// A compiled help file opened from memory.
class MemoryHelpFile {
 public:
  explicit MemoryHelpFile(const std::string& bytes);
  HelpFile* get() { return file_.get(); }

 private:
  MemoryPlatform memory_;
  std::unique_ptr<HelpFile> file_;
};

// Keeps every page; fails the call numbered fail_at (from 1, counting
// Begin, Write and End alike) when set.
class MemorySink : public PageSink {
 public:
  int Begin(const std::string& name) override;
  int Write(std::string_view text) override;
  int End() override;

  std::map<std::string, std::string> pages;
  std::vector<std::string> order;  // names, as begun
  std::string last_begun;          // the last name Begin was called with, failed or not
  int calls = 0;
  int fail_at = 0;
  int open_pages = 0;
  size_t largest_write = 0;  // the most text one Write handed over

 private:
  int Count();
  std::string current_;
};

// Exports with the options and fails the test when it does not complete.
std::map<std::string, std::string> Export(const std::string& compiled, ExportOptions options,
                                          ExportReport* report = nullptr);

// The text between the first `begin` and the `end` after it ("" if none).
std::string Between(const std::string& text, const std::string& begin, const std::string& end);

}  // namespace qh

#endif  // QH_TESTS_EXPORT_TEST_SUPPORT_H_
