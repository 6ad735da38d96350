// The lines of the section on screen, read from the file as the screen
// needs them: a window of a few hundred decoded lines around the part
// shown, so that memory stays the same whatever the size of the file or
// of the chapter.
#ifndef QH_BROWSER_SECTION_TEXT_H_
#define QH_BROWSER_SECTION_TEXT_H_

#include <cstddef>
#include <utility>
#include <vector>

#include "qhelp/help_file.h"

namespace qh {

class SectionText {
 public:
  // Starts on a section of file (which must outlive this): learns how many
  // lines it holds, reading section 0 through to count them. 0 or the
  // system's error code.
  int Open(HelpFile& file, size_t section);

  size_t section() const { return section_; }
  // The lines the section holds: a chapter's LineCount until reading finds
  // the file ending sooner.
  size_t own() const { return count_; }
  // The lines on screen: the section's own and the trailer.
  size_t count() const { return count_ + trailer_.size(); }
  // Lines that follow the section's own on screen but are no lines of the
  // file (the chapter list at the top of a file), until the next Open.
  void SetTrailer(std::vector<Line> lines) { trailer_ = std::move(lines); }
  // Line k of the trailer, to fill in as it comes on screen.
  Line& trailer(size_t k) { return trailer_[k]; }
  // The chapter's records lie outside the file.
  bool outside() const { return outside_; }

  // Makes lines [first, first + n) ready, as far as the section has them.
  // 0 or the system's error code; count() may have shrunk.
  int Load(size_t first, size_t n);
  // Line i (of count()) if it is ready, else null.
  const Line* At(size_t i) const;

 private:
  // Reads up to n lines from line first on into the window.
  int ReadWindow(size_t first, size_t n, SectionEnd* end);
  // Counts the lines that are really there.
  int Recount();

  HelpFile* file_ = nullptr;
  size_t section_ = 0;
  size_t count_ = 0;
  bool outside_ = false;
  size_t base_ = 0;          // the window holds lines base_.. of the section
  std::vector<Line> lines_;  // the window
  std::vector<Line> trailer_;
};

}  // namespace qh

#endif  // QH_BROWSER_SECTION_TEXT_H_
