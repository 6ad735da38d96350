// A deterministic, English-like help source for the benchmarks: paragraphs
// of wrapped text, headings, option lists, code page 437 boxes and tables,
// rules of repeated line characters, and a chapter line every few hundred
// lines. The same seed gives the same lines on every machine.
#ifndef QH_BENCH_HELP_SOURCE_H_
#define QH_BENCH_HELP_SOURCE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace qh::bench {

// The most chapter lines a compiled help file can index.
inline constexpr int kMostChapters = 2426;

// The two shapes of text the benchmark measures.
enum class SourceKind {
  kHelp,    // help screens: wrapped paragraphs, boxes, tables, rules
  kManual,  // rendered manual pages: short indented lines, many empty ones
};

class HelpSource {
 public:
  explicit HelpSource(uint64_t seed, SourceKind kind = SourceKind::kHelp)
      : state_(seed), kind_(kind) {}

  // The next line, without its line end: at most 80 characters, never a CR,
  // LF or Ctrl-Z, a form feed only as the first character of a chapter line.
  // The first line is a chapter line; at most kMostChapters of them come.
  // kHelp: each chapter holds 300 to 1100 lines of 55 characters on
  // average. kManual: a chapter is a page of 250 to 670 lines of about 36
  // characters (as `man` renders them at 78 columns: sections at the left
  // margin, text indented by 7, option descriptions by 14, an empty line
  // between paragraphs).
  std::string NextLine();

 private:
  uint64_t Next();                      // splitmix64
  uint32_t Below(uint32_t n);           // 0..n-1
  const char* Word();                   // Zipf-like choice of a word
  std::string Sentence();               // words, capital first, a full stop
  void StartChapter();
  void Paragraph();
  void Box();
  void Table();
  void Options();
  void ManualBlock();
  void ManualWrap(const std::string& text, size_t indent, size_t width);

  uint64_t state_;
  SourceKind kind_;
  int chapters_ = 0;
  int chapter_left_ = 0;                // lines before the next chapter line
  std::vector<std::string> pending_;    // lines made ahead, served in order
  size_t pending_next_ = 0;
};

// Lines of HelpSource(seed, kind) until their characters (line ends not counted)
// reach at least bytes.
std::vector<std::string> HelpLines(uint64_t seed, size_t bytes,
                                   SourceKind kind = SourceKind::kHelp);

}  // namespace qh::bench

#endif  // QH_BENCH_HELP_SOURCE_H_
