/*
 * Opens a help file, works out where its chapters lie, and hands its line records to visitors by
 * section or from end to end. Open fills the chapter list and a table of chapter starts sorted by
 * position, on which SectionAt, RecordsEnd and PrefaceEnd rely. The section reads all pass through
 * ReadSectionFrom, which gets the section's bounds from WalkOf and lets ReadRecords fetch blocks;
 * ReadAll and LineStarts go record by record through the file reader instead. Section 0 is the
 * records before the first chapter. A visitor stops a read by returning false, which still counts
 * as success, 0.
 */
#include <algorithm>
#include <cstring>

#include "platform/error_codes.h"
#include "platform/posix_platform.h"
#include "qhelp/help_file.h"
#include "qhelp/help_file_on.h"
#include "qhelp/line_records.h"
#include "reading/help_file_impl.h"
#include "shared/index_entry.h"

namespace qh {

bool HelpFileImpl::Open(const std::string& path, OpenError* error) {
  *error = OpenError{};
  // Always returns false, so that a failing step can fill the error and leave Open in one
  // statement.
  auto fail = [error](OpenError::Kind kind, int code, std::string message) {
    error->kind = kind;
    error->code = code;
    error->message = std::move(message);
    return false;
  };
  if (int code = reader_.Open(path))
    return fail(OpenError::Kind::kSystem, code, ErrorText(code));
  IndexState state;
  if (int code = ReadHelpIndex(reader_, &index_, &state)) {
    // Tells a failure while reading the index from a failure to open the file, as both are of kind
    // kSystem.
    error->reading = true;
    return fail(OpenError::Kind::kSystem, code, ErrorText(code));
  }
  // Set before the index is judged, so that a caller told of a bad index still learns the size and
  // whether the tag was there.
  error->size = reader_.size();
  error->tagged = index_.header.title() == kFormatTag;
  if (state == IndexState::kTooShort)
    return fail(OpenError::Kind::kTooShort, 0, TooShortProblem(reader_.size()));
  if (state == IndexState::kBadOffset)
    return fail(OpenError::Kind::kBadIndex, 0,
                HeaderOffsetProblem(index_.header.Offset, reader_.size()));
  chapters_.clear();
  starts_.clear();
  for (size_t k = 1; k <= index_.chapters.size(); ++k) {
    const IndexEntry& e = index_.chapters[k - 1];
    Chapter c;
    c.number = k;
    c.name = std::string(e.title());
    c.offset = e.Offset;
    c.line_count = e.LineCount;
    // A negative Offset would become a huge number in the cast, so such a chapter keeps its
    // defaults. The sum is made in 64 bits and cannot wrap: a header Offset of 1000 and an entry
    // Offset of 50 give position 1050, inside only if the file is longer than that.
    if (e.Offset >= 0) {
      c.position = static_cast<uint64_t>(index_.header.Offset) + static_cast<uint64_t>(e.Offset);
      c.inside = c.position < reader_.size();
    }
    // Chapters outside the file stay in chapters_, which keeps the numbering whole, but can claim
    // no position.
    if (c.inside) starts_.push_back({c.position, k});
    chapters_.push_back(std::move(c));
  }
  // Chapters with the same start keep their index order, so SectionAt gives the last of them.
  std::stable_sort(starts_.begin(), starts_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

void HelpFileImpl::Share(const HelpFileImpl& other) {
  reader_.Share(other.reader_);
  index_ = other.index_;
  chapters_ = other.chapters_;
  starts_ = other.starts_;
}

uint64_t HelpFileImpl::PrefaceEnd() const {
  // The earliest chapter in the file, which in a damaged index need not be
  // chapter 1.
  return starts_.empty() ? reader_.size() : starts_.front().first;
}

// With chapter 1 at 100 and chapter 2 at 300, position 99 gives 0, 100 and 299 give 1, and 300
// gives 2.
size_t HelpFileImpl::SectionAt(uint64_t position) const {
  auto after = std::upper_bound(starts_.begin(), starts_.end(), position,
                                [](uint64_t p, const auto& s) { return p < s.first; });
  return after == starts_.begin() ? 0 : std::prev(after)->second;
}

// Gives the first chapter start beyond the position. With starts at 100 and 300, position 100
// gives 300, and 300 gives the file's size.
uint64_t HelpFileImpl::RecordsEnd(uint64_t position) const {
  auto after = std::upper_bound(starts_.begin(), starts_.end(), position,
                                [](uint64_t p, const auto& s) { return p < s.first; });
  return after == starts_.end() ? reader_.size() : after->first;
}

std::unique_ptr<HelpFile> OpenHelpFile(Platform& os, const std::string& path,
                                       OpenError* error) {
  // The null owner means that the platform stays the caller's and has to outlive the file
  // returned.
  auto impl = std::make_unique<HelpFileImpl>(os, nullptr);
  if (!impl->Open(path, error)) return nullptr;
  return std::make_unique<HelpFile>(std::move(impl));
}

std::string ReadErrorText(int code) { return ErrorText(code); }

Handle HandleOf(const HelpFile& file) {
  return ImplOf(const_cast<HelpFile&>(file)).reader().handle();
}

std::unique_ptr<HelpFile> HelpFile::Open(const std::string& path, OpenError* error) {
  auto owned = std::make_unique<PosixPlatform>();
  // The reference is taken before owned is moved from; the platform itself stays at the same
  // address.
  Platform& os = *owned;
  auto impl = std::make_unique<HelpFileImpl>(os, std::move(owned));
  if (!impl->Open(path, error)) return nullptr;
  return std::make_unique<HelpFile>(std::move(impl));
}

HelpFile::HelpFile(std::unique_ptr<HelpFileImpl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete HelpFileImpl to destroy it.
HelpFile::~HelpFile() = default;

std::unique_ptr<HelpFile> HelpFile::Clone() const {
  // The clone uses the same platform without owning it, so the platform's owner must outlive the
  // clone.
  auto impl = std::make_unique<HelpFileImpl>(impl_->os(), nullptr);
  impl->Share(*impl_);
  return std::make_unique<HelpFile>(std::move(impl));
}

uint64_t HelpFile::size() const { return impl_->reader().size(); }
std::string_view HelpFile::header_title() const { return impl_->index().header.title(); }
bool HelpFile::tagged() const { return header_title() == kFormatTag; }
int32_t HelpFile::records_at() const { return impl_->index().header.Offset; }
uint16_t HelpFile::header_line_count() const { return impl_->index().header.LineCount; }
const std::vector<Chapter>& HelpFile::chapters() const { return impl_->chapters(); }

namespace {

// The length byte and the most bytes a line record holds.
constexpr size_t kMaxRecordBytes = 1 + kMaxRecordText;

// Reads the records of lines number, number + 1, ... below max_records,
// from position from on, while more(position) allows, handing each from
// line `first` on to visit. The reading stops where the index says the
// records run into another chapter's, unless the records go on past it.
template <typename More>
int ReadRecords(HelpFileImpl& impl, size_t section, size_t number, size_t first,
                const LineVisitor& visit, uint64_t from, size_t max_records, More more,
                bool* cut_short) {
  // Both belong to the file and are reused by each section read, so visit must not start another
  // one on the same file.
  RecordBlockReader& records = impl.section_records();
  RecordBlock& block = impl.section_block();
  if (int code = records.Start(from, impl.RecordsEnd(from))) return code;
  Line line;
  line.section = section;
  while (number < max_records && more(records.position())) {
    // No piece larger than the records still wanted can fill.
    const size_t wanted = max_records - number;
    // Dividing first keeps the product from overflowing when wanted is close to SIZE_MAX. A
    // request for ten lines reads a piece of ten times kMaxRecordBytes at most, if that is below
    // the usual piece.
    const size_t piece = wanted < HelpFileImpl::kSectionPiece / kMaxRecordBytes
                             ? wanted * kMaxRecordBytes
                             : HelpFileImpl::kSectionPiece;
    if (int code = records.Next(wanted, piece, &block)) return code;
    // No whole record is left although more were wanted. A record cut off by the end of the file
    // is still shown, without bytes, unless it comes before `first`.
    if (block.count == 0) {
      *cut_short = true;
      CutRecord cut;
      if (!records.CutOff(&cut) || number < first) return 0;
      line.position = cut.position;
      line.number = number;
      line.bytes.clear();
      line.damage = LineDamage::kCutOff;
      line.problem = "the file ends inside this line record";
      visit(line);
      return 0;
    }
    size_t at = 0;
    for (size_t i = 0; i < block.count; ++i, ++number) {
      const uint64_t position = block.position + at;
      // Asked again for each record, since the check above covers only the first one of the block.
      if (!more(position)) return 0;
      const uint8_t* record = block.bytes.data() + at;
      // The length byte does not count itself: a record of length 5 takes 6 bytes.
      at += 1 + record[0];
      if (number < first) continue;
      line.position = position;
      line.number = number;
      DecodeLineRecord(record, &line);
      if (!visit(line)) return 0;
    }
  }
  return 0;
}

// Where a section's records begin, and whether the record of its line n,
// at byte position p, still belongs to it.
struct SectionWalk {
  uint64_t begin = 0;
  bool outside = false;  // a chapter whose Offset lies outside the line records
  bool preface = false;  // section 0: it ends where the first chapter begins
  bool to_end = false;   // section 0 of a file without chapters: the end of the file ends it
  uint64_t stop = 0;     // section 0: where it ends
  size_t count = 0;      // a chapter: its LineCount

  bool More(size_t n, uint64_t p) const { return preface ? p < stop : n < count; }
};

SectionWalk WalkOf(const HelpFile& file, const HelpFileImpl& impl, size_t section) {
  SectionWalk walk;
  if (section == 0) {
    walk.begin = static_cast<uint64_t>(file.records_at());
    walk.preface = true;
    walk.stop = impl.PrefaceEnd();
    walk.to_end = file.chapters().empty();
    return walk;
  }
  const Chapter& chapter = file.chapters()[section - 1];
  // For a chapter outside the file begin means nothing, so callers must test outside before they
  // use it.
  walk.outside = !chapter.inside;
  walk.begin = chapter.position;
  walk.count = chapter.line_count;
  return walk;
}

}  // namespace

int HelpFile::ReadSection(size_t section, size_t first, const LineVisitor& visit,
                          SectionEnd* end) {
  return ReadSectionFrom(section, 0, nullptr, first, SIZE_MAX, visit, end);
}

int HelpFile::ReadSectionLines(size_t section, size_t first, size_t count,
                               const LineVisitor& visit, SectionEnd* end) {
  return ReadSectionFrom(section, 0, nullptr, first, count, visit, end);
}

// The position must be the start of the record of line `first`, such as LineStarts gives. Number
// and first are then equal, and no record is read just to be skipped.
int HelpFile::ReadSectionAt(size_t section, size_t first, uint64_t position,
                            const LineVisitor& visit, SectionEnd* end) {
  return ReadSectionFrom(section, first, &position, first, SIZE_MAX, visit, end);
}

int HelpFile::ReadSectionFrom(size_t section, size_t number, const uint64_t* position,
                              size_t first, size_t count, const LineVisitor& visit,
                              SectionEnd* end) {
  SectionEnd ignored;
  if (end == nullptr) end = &ignored;
  *end = SectionEnd::kWhole;
  // A section that does not exist reads as empty: success, and an end of kWhole.
  if (section > chapters().size()) return 0;
  HelpFileImpl& impl = *impl_;
  const SectionWalk walk = WalkOf(*this, impl, section);
  if (walk.outside) {
    *end = SectionEnd::kOutside;
    return 0;
  }
  const uint64_t from = position ? *position : walk.begin;
  bool cut_short = false;
  size_t max_records = walk.preface ? SIZE_MAX : walk.count;
  if (count < max_records && first < max_records - count) max_records = first + count;
  const int code = ReadRecords(
      impl, section, number, first, visit, from, max_records,
      [&walk](uint64_t p) { return !walk.preface || p < walk.stop; }, &cut_short);
  // Without chapters the end of the file is the end of the section.
  if (cut_short && !walk.to_end) *end = SectionEnd::kCutShort;
  return code;
}

// Entry k is the start of line k * every, so a reader can begin near a line without walking the
// section from its start.
int HelpFile::LineStarts(size_t section, size_t every, std::vector<uint64_t>* starts) {
  starts->clear();
  if (section > chapters().size() || every == 0) return 0;
  HelpFileImpl& impl = *impl_;
  const SectionWalk walk = WalkOf(*this, impl, section);
  if (walk.outside) return 0;
  HelpFileReader& reader = impl.reader();
  if (int code = reader.Seek(static_cast<uint32_t>(walk.begin))) return code;
  ShortString record;
  for (size_t n = 0; walk.More(n, reader.position()); ++n) {
    // Noted before the record is read, so the last entry may point to where the records end or are
    // cut.
    if (n % every == 0) starts->push_back(reader.position());
    HelpFileReader::Next next;
    if (int code = reader.ReadRecord(record, &next)) return code;
    if (next != HelpFileReader::Next::kRecord) return 0;
  }
  return 0;
}

int HelpFile::SectionLines(size_t section, size_t* count) {
  // A chapter's count is what the index says, which the records need not bear out. Section 0 has
  // no such count, so its records are counted by reading them, one cut off at the end included.
  if (section > 0) {
    *count = section <= chapters().size() ? chapters()[section - 1].line_count : 0;
    return 0;
  }
  *count = 0;
  return ReadSection(0, 0, [count](const Line&) {
    ++*count;
    return true;
  });
}

int HelpFile::ReadAll(const LineVisitor& visit) {
  HelpFileImpl& impl = *impl_;
  HelpFileReader& reader = impl.reader();
  if (int code = reader.Seek(static_cast<uint32_t>(records_at()))) return code;
  ShortString record;
  Line line;
  size_t section = static_cast<size_t>(-1);
  for (;;) {
    const uint64_t at = reader.position();
    HelpFileReader::Next next;
    if (int code = reader.ReadRecord(record, &next)) return code;
    if (next == HelpFileReader::Next::kEnd) return 0;
    // The section follows from the position and not from LineCount, so records beyond a chapter's
    // stated count are still visited and numbered on.
    const size_t now = impl.SectionAt(at);
    line.number = now == section ? line.number + 1 : 0;
    section = now;
    line.section = now;
    line.position = at;
    if (next == HelpFileReader::Next::kCut) {
      line.bytes.clear();
      line.damage = LineDamage::kCutOff;
      line.problem = "the file ends inside this line record";
      visit(line);
      return 0;
    }
    DecodeLineRecord(record.counted().data(), &line);
    if (!visit(line)) return 0;
  }
}

}  // namespace qh
