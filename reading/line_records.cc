/*
 * Reads the line records of a compiled help file in blocks, and turns a single record into its
 * text with a verdict on its damage. A reader is used in order: Open, then ReadHeader, which keeps
 * the header's Offset in the State, then GoToRecords, which starts there, then ReadBlock until a
 * block comes back empty, and last CutOff. DecodeLineRecord needs no reader: it works on the bytes
 * of one record, its length byte first.
 */
#include "qhelp/line_records.h"

#include <cstdint>
#include <cstring>

#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "platform/posix_platform.h"
#include "reading/help_file.h"
#include "reading/packer_record.h"
#include "reading/record_blocks.h"
#include "reading/record_check.h"

namespace qh {
namespace {

// Bytes asked of the system at a time, at most.
constexpr size_t kPiece = 64 * 1024;

// The cases have no default, so that a compiler can warn when a new RecordDamage is left out. The
// test compares the two enums by number, so their order must stay the same too.
LineDamage DamageOf(RecordDamage damage) {
  switch (damage) {
    case RecordDamage::kNone: return LineDamage::kNone;
    case RecordDamage::kTableNumber: return LineDamage::kTableNumber;
    case RecordDamage::kCutCode: return LineDamage::kCutCode;
    case RecordDamage::kTooManyChars: return LineDamage::kTooManyChars;
    case RecordDamage::kPackedTooLong: return LineDamage::kPackedTooLong;
    case RecordDamage::kNotPackerCoding: return LineDamage::kNotPackerCoding;
  }
  return LineDamage::kNone;
}

}  // namespace

// The Line overload below hands UnpackLine a buffer of kMaxRecordText bytes; were it smaller than
// kMaxText, a long text could run past its end.
static_assert(kMaxRecordText == kMaxText);

size_t DecodeLineRecord(const uint8_t* record, uint8_t* text, LineDamage* damage,
                        std::string* problem) {
  const size_t L = record[0];
  LineCodes codes;
  const size_t n = UnpackLine(record + 1, L, text, &codes);
  // A record is sound exactly when it is the packer's record for the line
  // it gives: mostly seen from its codes, else by packing the line again.
  // Only one that is not needs the slower look at what is wrong.
  uint8_t again[kMaxRecord];
  // The length test stands before PackLine, so that a text longer than kMaxLine is not packed into
  // again.
  if (IsPackersRecord(record + 1, L, text, n, codes) ||
      (n <= kMaxLine && PackLine(text, n, again) == L && std::memcmp(again, record + 1, L) == 0)) {
    *damage = LineDamage::kNone;
    problem->clear();
    return n;
  }
  const RecordCheck check = CheckRecord(record + 1, L);
  *damage = DamageOf(check.damage);
  *problem = *damage == LineDamage::kNone ? "" : DescribeDamage(check, L);
  return n;
}

void DecodeLineRecord(const uint8_t* record, Line* line) {
  uint8_t text[kMaxRecordText];
  const size_t n = DecodeLineRecord(record, text, &line->damage, &line->problem);
  line->bytes.assign(reinterpret_cast<const char*>(text), n);
}

struct LineRecordReader::State {
  // Members are built in the order they are declared and destroyed in reverse: the platform must
  // exist before file, and file before blocks, and each must outlive what uses it.
  State(Platform& platform, std::unique_ptr<Platform> owned_platform)
      : owned(std::move(owned_platform)), os(platform), file(os), blocks(file, kPiece) {}
  std::unique_ptr<Platform> owned;  // the system's, for a reader made without a platform
  Platform& os;
  HelpFileReader file;
  RecordBlockReader blocks;
  int32_t offset = 0;  // the header's
};

LineRecordReader::LineRecordReader() {
  auto owned = std::make_unique<PosixPlatform>();
  // Taken before the move, which leaves owned null; the platform itself stays where it is.
  Platform& os = *owned;
  state_ = std::make_unique<State>(os, std::move(owned));
}

LineRecordReader::LineRecordReader(Platform& os)
    : state_(std::make_unique<State>(os, nullptr)) {}

LineRecordReader::~LineRecordReader() = default;

int LineRecordReader::Open(const std::string& path) { return state_->file.Open(path); }

uint64_t LineRecordReader::size() const { return state_->file.size(); }

bool LineRecordReader::IsFile(const std::string& name) {
  return state_->os.SameFileAsHandle(state_->file.handle(), name.c_str());
}

int LineRecordReader::ReadHeader(RecordsHeader* header) {
  *header = RecordsHeader{};
  IndexEntry entry;
  IndexState state;
  if (int code = ReadHeaderEntry(state_->file, &entry, &state)) return code;
  if (state == IndexState::kTooShort) {
    header->state = RecordsHeader::State::kTooShort;
    header->problem = TooShortProblem(state_->file.size());
    return 0;
  }
  // Kept even when the Offset proves bad, so that GoToRecords can still start there. Before this
  // the offset is 0.
  header->offset = state_->offset = entry.Offset;
  header->tagged = entry.title() == kFormatTag;
  if (state == IndexState::kBadOffset) {
    header->state = RecordsHeader::State::kBadOffset;
    header->problem = HeaderOffsetProblem(entry.Offset, state_->file.size());
  }
  return 0;
}

int LineRecordReader::GoToRecords() {
  return state_->blocks.Start(static_cast<uint64_t>(state_->offset));
}

int LineRecordReader::ReadBlock(size_t max_records, RecordBlock* block) {
  // SIZE_MAX leaves max_records as the one bound that the caller sets.
  return state_->blocks.Next(max_records, SIZE_MAX, block);
}

int LineRecordReader::ReadBlock(size_t max_records, size_t max_bytes, RecordBlock* block) {
  return state_->blocks.Next(max_records, max_bytes, block);
}

bool LineRecordReader::CutOff(CutRecord* cut) const { return state_->blocks.CutOff(cut); }

}  // namespace qh
