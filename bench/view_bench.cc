// The benchmark of qhelp view's model: what opening a compiled help file
// and drawing the first screen reads, how long a search over the whole file
// takes through the browser and through the reading library alone (also
// backward), what a search that ends in the second chapter reads and how
// long it takes, and the peak memory after a walk through the file.
//
//   view_bench FILE.HLX PATTERN
//
// PATTERN should occur nowhere in the file, so that the searches for it go
// all the way round it. One line per figure, "name value unit".
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "browser/browser.h"
#include "qhelp/help_file.h"
#include "qhelp/search.h"

namespace {

// Bytes this process has had from read calls so far, less those of its
// own reads of /proc/self/io, which would otherwise count in a figure.
long long BytesRead() {
  static long long own = 0;
  std::ifstream io("/proc/self/io");
  const std::string text((std::istreambuf_iterator<char>(io)), std::istreambuf_iterator<char>());
  std::istringstream fields(text);
  std::string key;
  long long value = -1;
  while (fields >> key >> value)
    if (key == "rchar:") break;
  value -= own;
  own += static_cast<long long>(text.size());
  return key == "rchar:" ? value : -1;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Type(qh::Browser& browser, const std::string& keys) {
  std::vector<qh::Event> events;
  qh::ParseEvents(keys, &events);
  for (const qh::Event& e : events) browser.Handle(e);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: view_bench FILE.HLX PATTERN\n");
    return 2;
  }
  const std::string path = argv[1], pattern = argv[2];

  const long long before = BytesRead();
  qh::OpenError error;
  std::unique_ptr<qh::HelpFile> file = qh::HelpFile::Open(path, &error);
  if (!file) {
    std::fprintf(stderr, "view_bench: %s: %s\n", path.c_str(), error.message.c_str());
    return 1;
  }
  qh::Browser browser(*file, path, nullptr, 80, 24);
  const qh::CellGrid first = browser.Render();
  const long long read = BytesRead() - before;
  // What the first screen needs: the index, and the records of the
  // section it shows (the first chapter's, in a file that starts with one).
  const auto& chapters = file->chapters();
  const uint64_t first_records =
      chapters.size() >= 2 ? chapters[1].position - chapters[0].position : file->size();
  std::printf("file_bytes %llu bytes\n", static_cast<unsigned long long>(file->size()));
  std::printf("first_screen_read %lld bytes\n", read);
  std::printf("index_and_first_chapter %llu bytes\n",
              static_cast<unsigned long long>(file->records_at() + first_records));

  auto start = std::chrono::steady_clock::now();
  Type(browser, "/" + pattern + "<Enter>");
  std::printf("browser_search %.3f s\n", Seconds(start));
  const bool found = browser.Render().Text().find("not found") == std::string::npos;

  std::string message;
  auto matcher = qh::MakeMatcher(pattern, {}, &message);
  start = std::chrono::steady_clock::now();
  qh::SearchHit hit;
  bool library_found = false;
  qh::SearchFile(*file, *matcher, {0, 0}, qh::Direction::kForward, true, &hit, &library_found);
  std::printf("library_search %.3f s\n", Seconds(start));
  start = std::chrono::steady_clock::now();
  bool backward_found = false;
  qh::SearchFile(*file, *matcher, {0, 0}, qh::Direction::kBackward, true, &hit, &backward_found);
  std::printf("library_search_backward %.3f s\n", Seconds(start));
  library_found = library_found || backward_found;
  if (found || library_found)
    std::printf("note: the pattern was found; the searches stopped early\n");

  // From the first screen, a search for the second chapter's name, which
  // its title line holds: it should read little beyond the two chapters.
  if (chapters.size() >= 3) {
    qh::Browser near(*file, path, nullptr, 80, 24);
    near.Render();
    const long long at = BytesRead();
    start = std::chrono::steady_clock::now();
    Type(near, "/" + chapters[1].name + "<Enter>");
    const double took = Seconds(start);
    std::printf("near_search_read %lld bytes\n", BytesRead() - at);
    std::printf("near_search %.6f s\n", took);
    std::printf("first_two_chapters %llu bytes\n",
                static_cast<unsigned long long>(chapters[2].position - chapters[0].position));
    if (near.Render().Text().find("not found") != std::string::npos)
      std::printf("note: the second chapter's name was not found\n");
  }

  // A walk: the end of the first chapter, the index, a jump to the last
  // chapter and its end, and a hundred chapters back.
  Type(browser, "tGi<Esc>c#" + std::to_string(chapters.size()) + "<Enter>G");
  for (int i = 0; i < 100; ++i) Type(browser, "[");
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_memory %ld KiB\n", usage.ru_maxrss);
  return 0;
}
