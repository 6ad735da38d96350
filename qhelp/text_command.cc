// qhelp text: every line record of a compiled help file, in file order,
// as a line of UTF-8 text (qhelp/text_mapping.h), each ended by LF. It
// reads the records as qunbuild does, from the header's Offset to the end
// of the file, so that `qhelp source` of the text gives back exactly what
// qunbuild writes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "platform/error_codes.h"
#include "qhelp/command_message.h"
#include "qhelp/edit_commands.h"
#include "qhelp/output_file.h"
#include "qhelp/qhelp_driver.h"
#include "qhelp/text_mapping.h"
#include "reading/help_file.h"
#include "reading/record_check.h"
#include "support/ordered_pool.h"

namespace qh {
namespace {

constexpr std::string_view kCommand = "text";
// Notes of damaged records shown before the rest are only counted.
constexpr uint64_t kShownNotes = 20;

class Text {
 public:
  Text(Streams& io, std::string input, std::string output, bool force)
      : io_(io), input_(std::move(input)), output_(std::move(output)), force_(force) {}
  int Run();

 private:
  int Say(const std::string& text, int code) { return SayOf(ShownName(input_), text, code); }
  int SayOf(const std::string& who, const std::string& text, int code) {
    CommandMessage(io_, kCommand, who + ": " + text);
    return code;
  }
  void Note(const std::string& text) {
    ++notes_;
    if (notes_ <= kShownNotes) Say(text, 0);
  }
  int Records(HelpFileReader& reader, OutputFile& out);

  Streams& io_;
  const std::string input_;
  const std::string output_;
  const bool force_;
  uint64_t notes_ = 0;
};

int Text::Run() {
  HelpFileReader reader(io_.os);
  if (int code = reader.Open(input_)) return Say("cannot open: " + ErrorText(code), kQhelpTrouble);
  if (OutputRefusal r = CheckOutput(io_.os, output_, reader.handle(), force_);
      r != OutputRefusal::kNone)
    return SayOf(ShownOutput(output_), RefusalText(r), kQhelpTrouble);
  uint8_t header[kEntrySize];
  size_t got = 0;
  if (int code = reader.Read(header, kEntrySize, &got))
    return Say("cannot read: " + ErrorText(code), kQhelpTrouble);
  if (got < static_cast<size_t>(kEntrySize))
    return Say("not a compiled help file: " + std::to_string(reader.size()) +
                   " bytes, shorter than its header entry (27 bytes); nothing written",
               kQhelpProblems);
  const IndexEntry entry = DecodeEntry(header);
  if (entry.Offset < 0)
    return Say(HeaderOffsetProblem(entry.Offset, reader.size()) +
                   ": no line record can be found; nothing written",
               kQhelpProblems);
  if (entry.title() != kFormatTag)
    Note("no format tag: an unfinished file, or no compiled help file");
  const std::string offset_problem = HeaderOffsetProblem(entry.Offset, reader.size());
  if (!offset_problem.empty())
    Note(offset_problem + "; the line records are read from there on, as qunbuild reads them");
  if (int code = reader.Seek(static_cast<uint32_t>(entry.Offset)))
    return Say("cannot read: " + ErrorText(code), kQhelpTrouble);

  OutputFile out(io_, output_);
  if (int code = out.Open())
    return SayOf(ShownOutput(output_), "cannot create a temporary file beside it: " +
                              ErrorText(code), kQhelpTrouble);
  if (int code = Records(reader, out)) return code;
  if (int code = out.Commit(force_))
    return SayOf(ShownOutput(output_), WriteFailureText(code, out.is_stdout()), kQhelpTrouble);
  if (notes_ > kShownNotes)
    Say(std::to_string(notes_ - kShownNotes) + " more damaged line records", 0);
  return notes_ > 0 ? kQhelpProblems : kQhelpOk;
}

// A run of line records, and what they give.
struct Batch {
  // Each record's length byte and bytes, as in the file: the first used
  // bytes (the buffer keeps its size from batch to batch).
  std::vector<uint8_t> records;
  size_t used = 0;
  size_t count = 0;
  uint64_t first_number = 0;  // of its first record, counted from 1
  uint64_t position = 0;      // of its first record in the file
  std::string text;           // the lines, each ended by LF
  std::vector<std::string> damage;  // a note for each damaged record, in order
};

// Unpacks each record, tells whether it is the packer's, and writes its
// line as text. Runs on a worker thread: touches nothing but the batch.
void Decode(Batch& batch) {
  uint8_t line[kMaxText];
  uint8_t packed[kMaxRecord];
  batch.text.clear();
  batch.damage.clear();
  size_t at = 0;
  for (size_t i = 0; i < batch.count; ++i) {
    const uint8_t* record = batch.records.data() + at;
    const size_t L = record[0];
    const size_t n = UnpackLine(record + 1, L, line);
    // A record is sound exactly when it is the packer's record for the
    // line it gives; only one that is not needs the slower look.
    const size_t again = n > kMaxLine ? kMaxRecord + 1 : PackLine(line, n, packed);
    if (again != L || std::memcmp(packed, record + 1, L) != 0) {
      batch.damage.push_back("byte " + std::to_string(batch.position + at) + ": line record " +
                             std::to_string(batch.first_number + i) + ": " +
                             DescribeDamage(CheckRecord(record + 1, L), L) +
                             "; written as qunbuild writes it");
    }
    AppendLineAsText(batch.text, line, n);
    batch.text += '\n';
    at += 1 + L;
  }
}

// Records per batch: a batch's text stays below 400 KB whatever the
// records hold (a line of 255 characters, 3 bytes each).
constexpr size_t kBatchRecords = 512;
// Bytes asked of the file at a time.
constexpr size_t kReadSize = 32 * 1024;
// The records up to the end of the file, decoded side by side and written
// in order. The file is read in large pieces straight into the batches,
// which are cut at record boundaries, so that this thread does little but
// walk the length bytes. 0 or an exit code.
int Text::Records(HelpFileReader& reader, OutputFile& out) {
  const size_t workers = OrderedPool::WorkersFor(8);
  std::vector<Batch> slots(workers + 2);
  size_t filling = 0;  // the slot being filled
  size_t oldest = 0;   // the slot whose results are written next
  OrderedPool pool(workers);
  int failed = 0;
  auto write_oldest = [&] {
    pool.TakeOldest();
    Batch& done = slots[oldest];
    oldest = (oldest + 1) % slots.size();
    for (const std::string& note : done.damage) Note(note);
    if (failed == 0) failed = out.Write(done.text.data(), done.text.size());
  };

  Batch* batch = &slots[filling];
  batch->first_number = 1;
  batch->position = reader.position();
  size_t whole = 0;  // bytes of the batch's whole records, walked so far
  bool end = false;
  int read_error = 0;
  for (;;) {
    while (batch->count < kBatchRecords && whole < batch->used &&
           whole + 1 + batch->records[whole] <= batch->used) {
      whole += 1 + batch->records[whole];
      ++batch->count;
    }
    if (batch->count == kBatchRecords || (end && batch->count > 0)) {
      // The bytes behind its last whole record begin the next batch.
      Batch* next = &slots[(filling + 1) % slots.size()];
      if (next != batch && pool.pending() + 1 == slots.size()) write_oldest();
      const size_t rest = batch->used - whole;
      std::vector<uint8_t> carried(batch->records.begin() + whole,
                                   batch->records.begin() + batch->used);
      batch->used = whole;
      const uint64_t number = batch->first_number + batch->count;
      const uint64_t position = batch->position + whole;
      pool.Submit([batch](size_t) { Decode(*batch); });
      filling = (filling + 1) % slots.size();
      // A single slot (no workers) has been decoded at once.
      if (next == batch) write_oldest();
      batch = next;
      if (batch->records.size() < rest + kReadSize) batch->records.resize(rest + kReadSize);
      std::copy(carried.begin(), carried.end(), batch->records.begin());
      batch->used = rest;
      batch->count = 0;
      batch->first_number = number;
      batch->position = position;
      whole = 0;
      continue;
    }
    if (end) break;  // what is left is a record cut off by the end
    if (batch->records.size() < batch->used + kReadSize)
      batch->records.resize(batch->used + kReadSize);
    size_t got = 0;
    if ((read_error = reader.Read(batch->records.data() + batch->used, kReadSize, &got)) != 0)
      break;
    batch->used += got;
    end = got == 0;
  }
  while (pool.pending() > 0) write_oldest();
  if (read_error != 0)
    return Say("cannot read: " + ErrorText(read_error), kQhelpTrouble);
  if (batch->used > 0) {
    const size_t length = batch->records[0];
    Note("byte " + std::to_string(batch->position) + ": line record " +
         std::to_string(batch->first_number) + " (" + std::to_string(length) +
         " bytes) is cut off by the end of the file, " +
         std::to_string(length - (batch->used - 1)) + " bytes short; qunbuild stops there");
  }
  if (failed != 0) return SayOf(ShownOutput(output_), WriteFailureText(failed, out.is_stdout()), kQhelpTrouble);
  return 0;
}

}  // namespace

int TextCommand(Streams& io, const CommandArgs& args) {
  Text text(io, args.operands[0], args.Value("output", std::string(kStandardStream)),
            args.Has("force"));
  return text.Run();
}

}  // namespace qh
