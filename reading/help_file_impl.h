// The inside of HelpFile, and opening one over any Platform (the fault
// double in tests). Not installed.
#ifndef QH_READING_HELP_FILE_IMPL_H_
#define QH_READING_HELP_FILE_IMPL_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "qhelp/help_file.h"
#include "reading/help_file.h"

namespace qh {

class HelpFileImpl {
 public:
  // os must outlive the impl unless owned holds it.
  HelpFileImpl(Platform& os, std::unique_ptr<Platform> owned)
      : owned_(std::move(owned)), reader_(os) {}

  // Opens and reads the index. false with *error set when it cannot.
  bool Open(const std::string& path, OpenError* error);

  HelpFileReader& reader() { return reader_; }
  const HelpIndex& index() const { return index_; }
  const std::vector<Chapter>& chapters() const { return chapters_; }
  // Where section 0 ends: the records of the chapter that starts first in
  // the file, or the end of the file.
  uint64_t PrefaceEnd() const;
  // The section whose records the byte position lies among.
  size_t SectionAt(uint64_t position) const;

 private:
  std::unique_ptr<Platform> owned_;
  HelpFileReader reader_;
  HelpIndex index_;
  std::vector<Chapter> chapters_;
  std::vector<std::pair<uint64_t, size_t>> starts_;  // (position, chapter), sorted
};

// Opens a compiled help file through os.
std::unique_ptr<HelpFile> OpenHelpFile(Platform& os, const std::string& path,
                                       OpenError* error);

}  // namespace qh

#endif  // QH_READING_HELP_FILE_IMPL_H_
