// help_lookup: the F1 help of an application, from a compiled help file,
// through the installed reading library (find_package(qhelp) or
// pkg-config qhelp).
//
//   help_lookup FILE.HLX TOPIC
//
// Prints the chapter that TOPIC names (as qhelp show finds it) in UTF-8.
// When no chapter is called that, it lists the chapters whose text holds
// TOPIC. Exit 0 when it showed a chapter, 1 when it did not, 2 when the
// file cannot be read.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "qhelp/display.h"
#include "qhelp/help_file.h"
#include "qhelp/lookup.h"
#include "qhelp/search.h"

namespace {

int ShowChapter(qh::HelpFile& file, size_t section) {
  const int code = file.ReadSection(section, 0, [](const qh::Line& line) {
    // A chapter line is shown as a heading, without its form feed.
    const std::string_view text = line.bytes;
    std::printf("%s\n", qh::DisplayText(text.substr(qh::ShownFrom(text))).c_str());
    return true;
  });
  if (code == 0) return 0;
  std::fprintf(stderr, "help_lookup: cannot read: %s\n", qh::ReadErrorText(code).c_str());
  return 2;
}

// The chapters whose text holds topic, ignoring case.
int ListMentions(qh::HelpFile& file, const std::string& topic) {
  std::string error;
  auto matcher = qh::MakeMatcher(
      topic, {qh::MatchOptions::Syntax::kFixed, qh::MatchOptions::Case::kIgnore}, &error);
  if (matcher == nullptr) return 2;
  std::printf("no chapter \"%s\"; it is mentioned in:\n", qh::TerminalSafe(topic).c_str());
  for (size_t section = 0; section < file.section_count(); ++section) {
    bool mentioned = false;
    const int code = file.ReadSection(section, 0, [&](const qh::Line& line) {
      // A fixed string: a match or none, never an error of the matcher.
      mentioned = matcher->Find(line.bytes, 0).matched();
      return !mentioned;
    });
    if (code != 0) return 2;
    if (!mentioned) continue;
    std::printf("  %s\n", section == 0 ? "(the lines before the first chapter)"
                                       : qh::DisplayText(file.chapters()[section - 1].name).c_str());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: help_lookup FILE.HLX TOPIC\n");
    return 2;
  }
  qh::OpenError error;
  std::unique_ptr<qh::HelpFile> file = qh::HelpFile::Open(argv[1], &error);
  if (file == nullptr) {
    std::fprintf(stderr, "help_lookup: %s: %s\n", qh::TerminalSafe(argv[1]).c_str(),
                 error.message.c_str());
    return 2;
  }
  const qh::ChapterLookup found = qh::LookUpChapter(file->chapters(), argv[2]);
  if (found.result == qh::ChapterLookup::Result::kFound) return ShowChapter(*file, found.section);
  return ListMentions(*file, argv[2]);
}
