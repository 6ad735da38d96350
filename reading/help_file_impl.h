// The inside of HelpFile, and opening one over any Platform (the fault
// double in tests). Not installed.
#ifndef QH_READING_HELP_FILE_IMPL_H_
#define QH_READING_HELP_FILE_IMPL_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "qhelp/help_file.h"
#include "qhelp/line_records.h"
#include "reading/help_file.h"
#include "reading/record_blocks.h"

namespace qh {

class HelpFileImpl {
 public:
  // os must outlive the impl unless owned holds it.
  HelpFileImpl(Platform& os, std::unique_ptr<Platform> owned)
      : owned_(std::move(owned)), os_(os), reader_(os), section_records_(reader_, kSectionPiece) {}

  Platform& os() const { return os_; }

  // Opens and reads the index. false with *error set when it cannot.
  bool Open(const std::string& path, OpenError* error);
  // The same file as other, which has it open and stays so while this
  // reads it, with other's index.
  void Share(const HelpFileImpl& other);

  HelpFileReader& reader() { return reader_; }
  const HelpIndex& index() const { return index_; }
  const std::vector<Chapter>& chapters() const { return chapters_; }
  // Where section 0 ends: the records of the chapter that starts first in
  // the file, or the end of the file.
  uint64_t PrefaceEnd() const;
  // The section whose records the byte position lies among.
  size_t SectionAt(uint64_t position) const;
  // Where the records that begin at position run into another chapter's,
  // as far as the index tells: the first chapter start behind position,
  // or the end of the file.
  uint64_t RecordsEnd(uint64_t position) const;

  // The reading of one section at a time, and its block: pieces of
  // kSectionPiece bytes that end where the section's records end.
  static constexpr size_t kSectionPiece = 32 * 1024;
  RecordBlockReader& section_records() { return section_records_; }
  RecordBlock& section_block() { return section_block_; }

 private:
  std::unique_ptr<Platform> owned_;
  Platform& os_;
  HelpFileReader reader_;
  HelpIndex index_;
  std::vector<Chapter> chapters_;
  std::vector<std::pair<uint64_t, size_t>> starts_;  // (position, chapter), sorted
  RecordBlockReader section_records_;
  RecordBlock section_block_;
};

// The insides of an open file, for the library's readers that go past
// ReadSection (the search, MatchAll).
inline HelpFileImpl& ImplOf(HelpFile& file) { return *file.impl_; }

// Opens a compiled help file through os.
std::unique_ptr<HelpFile> OpenHelpFile(Platform& os, const std::string& path,
                                       OpenError* error);

}  // namespace qh

#endif  // QH_READING_HELP_FILE_IMPL_H_
