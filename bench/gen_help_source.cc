// gen_help_source OUTPUT BYTES [SEED [help|manual]]: writes a help source of
// about BYTES bytes (whole lines, CR LF ends) made by HelpSource, of help
// screens (the default) or of rendered manual pages.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/help_source.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_help_source OUTPUT BYTES [SEED [help|manual]]\n");
    return 2;
  }
  const std::string kind_name = argc > 4 ? argv[4] : "help";
  if (kind_name != "help" && kind_name != "manual") {
    std::fprintf(stderr, "gen_help_source: the kind is help or manual\n");
    return 2;
  }
  const qh::bench::SourceKind kind =
      kind_name == "manual" ? qh::bench::SourceKind::kManual : qh::bench::SourceKind::kHelp;
  const unsigned long long target = std::strtoull(argv[2], nullptr, 10);
  const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  qh::bench::HelpSource source(seed, kind);
  unsigned long long bytes = 0, lines = 0, chapters = 0;
  while (bytes < target) {
    std::string line = source.NextLine();
    if (!line.empty() && line[0] == '\f') ++chapters;
    // The last line is cut so that a small target is met closely.
    if (bytes + line.size() + 2 > target && line.size() + 2 > target - bytes)
      line.resize(target - bytes >= 2 ? target - bytes - 2 : 0);
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
    bytes += line.size();
    ++lines;
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  if (chapters >= qh::bench::kMostChapters) {
    std::fprintf(stderr, "gen_help_source: too many chapters for the format\n");
    return 1;
  }
  std::fprintf(stderr, "%s: %llu bytes, %llu lines, %llu chapters\n", argv[1],
               bytes, lines, chapters);
  return 0;
}
