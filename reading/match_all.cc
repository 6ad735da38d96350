// MatchAll: a block scan (block_scan.h) of every line record, whose workers
// unpack, label and match the lines of a block; the blocks' matches come
// back to the calling thread in file order. Unpacking is most of the work
// of a search, and it splits across processors without any shared state.
#include <cstdint>
#include <vector>

#include "decompiler/line_unpacker.h"
#include "qhelp/line_records.h"
#include "qhelp/search.h"
#include "reading/block_scan.h"
#include "reading/help_file_impl.h"

namespace qh {
namespace {

// What the matching of one block found.
struct BlockMatches {
  std::vector<Line> matches;
  // For each match, 0; for a line that the matcher could not match, its
  // error.
  std::vector<int> errors;
  // A line's number counts from the start of its section, which may lie in
  // an earlier block: the worker counts from the block's start instead for
  // the lines of the section that the block begins in, and the calling
  // thread, which knows the blocks before, adds what it counted. Those
  // lines are the first `continuing` matches.
  size_t continuing = 0;
  size_t first_section = 0;
  size_t last_section = 0;
  size_t last_run = 0;    // records of the last section in the block
  bool one_run = true;    // every record of the block is in first_section
};

// Unpacks, labels and matches the records of a block.
void MatchBlock(const HelpFileImpl& impl, const Matcher& matcher, const RecordBlock& records,
                BlockMatches& block) {
  block.matches.clear();
  block.errors.clear();
  block.continuing = 0;
  block.one_run = true;
  uint8_t text[kMaxText];
  size_t run_start = 0;  // where the current section's records begin in the block
  size_t at = 0;
  for (size_t i = 0; i < records.count; ++i) {
    const uint64_t position = records.position + at;
    const size_t section = impl.SectionAt(position);
    if (i == 0) {
      block.first_section = block.last_section = section;
    } else if (section != block.last_section) {
      block.last_section = section;
      block.one_run = false;
      run_start = i;
    }
    const uint8_t* record = records.bytes.data() + at;
    at += 1 + record[0];
    const size_t n = UnpackLine(record + 1, record[0], text);
    const MatchResult found =
        matcher.Find(std::string_view(reinterpret_cast<const char*>(text), n), 0);
    if (found.kind == MatchResult::Kind::kNone) continue;
    Line line;
    line.position = position;
    line.section = section;
    line.number = i - run_start;
    DecodeLineRecord(record, &line);
    if (block.one_run) ++block.continuing;
    block.matches.push_back(std::move(line));
    block.errors.push_back(found.failed() ? found.error : 0);
  }
  block.last_run = records.count - run_start;
}

class MatchRun {
 public:
  MatchRun(HelpFile& file, const Matcher& matcher, unsigned threads)
      : impl_(ImplOf(file)), matcher_(matcher),
        records_at_(static_cast<uint64_t>(file.records_at())),
        scan_(impl_.reader(), file.size() - records_at_, threads),
        found_(scan_.slots()) {}

  int Run(const LineVisitor& visit, const MatchErrorVisitor& on_error, MatchAllEnd* end) {
    ScanEnd how;
    ScanStretch all;
    all.from = records_at_;
    const int failure = scan_.Run(
        all,
        [this](size_t slot, const RecordBlock& block) {
          MatchBlock(impl_, matcher_, block, found_[slot]);
        },
        [this, &visit, &on_error](size_t slot, const RecordBlock& block) {
          return Deliver(block, found_[slot], visit, on_error);
        },
        &how);
    if (end != nullptr && how.cut) end->cut_off = true;
    return failure != 0 ? failure : unheard_error_ ? kErrMatchFailed : 0;
  }

 private:
  // Numbers the block's lines within their sections and hands them to
  // visit; false when visit asked to stop.
  bool Deliver(const RecordBlock& records, BlockMatches& block, const LineVisitor& visit,
               const MatchErrorVisitor& on_error) {
    const size_t before = started_ && block.first_section == section_ ? records_in_section_ : 0;
    for (size_t i = 0; i < block.matches.size(); ++i) {
      Line& line = block.matches[i];
      if (i < block.continuing) line.number += before;
      if (const int error = block.errors[i]) {
        if (!on_error) {
          unheard_error_ = true;
          return false;
        }
        if (!on_error(line, error)) return false;
      } else if (!visit(line)) {
        return false;
      }
    }
    records_in_section_ = block.one_run ? before + records.count : block.last_run;
    section_ = block.last_section;
    started_ = true;
    return true;
  }

  HelpFileImpl& impl_;
  const Matcher& matcher_;
  const uint64_t records_at_;
  BlockScan scan_;
  std::vector<BlockMatches> found_;  // per slot of the scan
  // The blocks delivered so far: the section of their last record, and
  // how many records of it they held.
  size_t section_ = 0;
  size_t records_in_section_ = 0;
  bool started_ = false;
  bool unheard_error_ = false;  // a line the matcher failed on, and no on_error
};

}  // namespace

int MatchAll(HelpFile& file, const Matcher& matcher, const LineVisitor& visit, unsigned threads,
             MatchAllEnd* end, const MatchErrorVisitor& on_error) {
  if (end != nullptr) *end = MatchAllEnd{};
  MatchRun run(file, matcher, threads);
  return run.Run(visit, on_error, end);
}

}  // namespace qh
