#include "browser/section_text.h"

#include <algorithm>

namespace qh {
namespace {

// Lines kept around the part shown: paging moves within them, and a jump
// elsewhere reads a new window.
constexpr size_t kWindow = 400;

}  // namespace

int SectionText::Open(HelpFile& file, size_t section) {
  file_ = &file;
  section_ = section;
  base_ = 0;
  lines_.clear();
  trailer_.clear();
  outside_ = false;
  count_ = 0;
  if (section == 0) return file.SectionLines(0, &count_);
  if (section > file.chapters().size()) return 0;
  const Chapter& chapter = file.chapters()[section - 1];
  outside_ = !chapter.inside;
  count_ = outside_ ? 0 : chapter.line_count;
  return 0;
}

const Line* SectionText::At(size_t i) const {
  if (i >= count_) return i - count_ < trailer_.size() ? &trailer_[i - count_] : nullptr;
  if (i < base_ || i - base_ >= lines_.size()) return nullptr;
  return &lines_[i - base_];
}

int SectionText::Load(size_t first, size_t n) {
  if (file_ == nullptr || first >= count_) return 0;
  n = std::min(n, count_ - first);
  if (first >= base_ && first + n <= base_ + lines_.size()) return 0;
  const size_t window = std::max(kWindow, 2 * n);
  // Centre the window on the part wanted, so that paging either way stays
  // inside it for a while.
  const size_t margin = (window - n) / 2;
  size_t from = first > margin ? first - margin : 0;
  SectionEnd end;
  if (int code = ReadWindow(from, window, &end)) return code;
  if (end != SectionEnd::kCutShort || lines_.size() >= window) return 0;
  // The file ends inside the section: the lines read tell where, unless
  // none came.
  if (!lines_.empty() || from == 0) {
    count_ = from + lines_.size();
    return 0;
  }
  if (int code = Recount()) return code;
  if (count_ == 0) return 0;
  from = count_ > window ? count_ - window : 0;
  return ReadWindow(from, window, &end);
}

int SectionText::ReadWindow(size_t first, size_t n, SectionEnd* end) {
  base_ = first;
  lines_.clear();
  return file_->ReadSection(section_, first, [this, n](const Line& line) {
    lines_.push_back(line);
    return lines_.size() < n;
  }, end);
}

int SectionText::Recount() {
  size_t seen = 0;
  const int code = file_->ReadSection(section_, 0, [&seen](const Line&) {
    ++seen;
    return true;
  });
  count_ = seen;
  return code;
}

}  // namespace qh
