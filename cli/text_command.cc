// qhelp text: every line record of a compiled help file, in file order,
// as a line of UTF-8 text (editing/text_mapping.h), each ended by LF. It
// reads the records as qunbuild does, from the header's Offset to the end
// of the file, so that `qhelp source` of the text gives back exactly what
// qunbuild writes.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/command_message.h"
#include "cli/edit_commands.h"
#include "cli/qhelp_driver.h"
#include "cli/shown_names.h"
#include "editing/text_mapping.h"
#include "platform/error_codes.h"
#include "platform/output_file.h"
#include "qhelp/line_records.h"
#include "support/counted.h"
#include "support/ordered_pool.h"
#include "support/ordered_relay.h"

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
  int Records(LineRecordReader& reader, OutputFile& out);

  Streams& io_;
  const std::string input_;
  const std::string output_;
  const bool force_;
  uint64_t notes_ = 0;
};

int Text::Run() {
  LineRecordReader reader(io_.os);
  if (int code = reader.Open(input_)) return Say("cannot open: " + ErrorText(code), kQhelpTrouble);
  if (OutputRefusal r = CheckOutput(
          io_.os, output_, [&reader](const std::string& name) { return reader.IsFile(name); },
          force_);
      r != OutputRefusal::kNone)
    return SayOf(ShownOutput(output_), RefusalText(r), kQhelpTrouble);
  RecordsHeader header;
  if (int code = reader.ReadHeader(&header))
    return Say("cannot read: " + ErrorText(code), kQhelpTrouble);
  if (header.state == RecordsHeader::State::kTooShort)
    return Say(header.problem + "; nothing written", kQhelpProblems);
  if (header.offset < 0)
    return Say(header.problem + ": no line record can be found; nothing written", kQhelpProblems);
  if (!header.tagged) Note("no format tag: an unfinished file, or no compiled help file");
  if (header.state == RecordsHeader::State::kBadOffset)
    Note(header.problem + "; the line records are read from there on, as qunbuild reads them");
  if (int code = reader.GoToRecords())
    return Say("cannot read: " + ErrorText(code), kQhelpTrouble);

  OutputFile out(io_.os, output_);
  TellLeftOvers(io_, kCommand, out);
  if (int code = out.Open())
    return SayOf(ShownOutput(output_), "cannot create a temporary file beside it: " +
                              ErrorText(code), kQhelpTrouble);
  if (int code = Records(reader, out)) return code;
  if (int code = out.Commit(force_))
    return SayOf(ShownOutput(output_), WriteFailureText(code, out.is_stdout()), kQhelpTrouble);
  if (notes_ > kShownNotes)
    Say(Counted(notes_ - kShownNotes, "more damaged line record"), 0);
  return notes_ > 0 ? kQhelpProblems : kQhelpOk;
}

// A run of line records, and what they give.
struct Batch {
  RecordBlock records;
  size_t decoded = 0;  // records whose lines are in text (or were written)
  // The lines, each ended by LF: the first `size` bytes. The vector keeps
  // its length from one batch to the next, so that it is not cleared
  // again each time.
  std::vector<char> text;
  size_t size = 0;
  std::vector<std::string> damage;  // a note for each damaged record, in order
};

// The most text of one batch, so that a file whose records make long lines
// from a few bytes (runs) still keeps memory bounded: the records beyond
// it are decoded once that text is written.
constexpr size_t kTextBudget = 192 * 1024;
// How much a batch's text grows at a time.
constexpr size_t kTextGrowth = 32 * 1024;
// The most bytes a record's text takes: 255 characters of 3 bytes, LF,
// and the stores that may reach past them.
constexpr size_t kMostLineText = 3 * kMaxRecordText + 1 + 16;

// Decodes the records from batch.decoded on into text (emptied first),
// each line as UTF-8 text and LF, until they are done or the text reaches
// the budget. Runs on any of the threads, the one that writes among them:
// touches nothing but the batch.
void Decode(Batch& batch) {
  batch.damage.clear();
  std::vector<char>& text = batch.text;
  size_t size = 0;
  const RecordBlock& records = batch.records;
  uint8_t line[kMaxRecordText];
  LineDamage damage;
  std::string problem;
  size_t i = batch.decoded, at = 0;
  for (size_t k = 0; k < i; ++k) at += 1 + records.bytes[at];
  for (; i < records.count && size < kTextBudget; ++i) {
    const uint8_t* record = records.bytes.data() + at;
    const size_t n = DecodeLineRecord(record, line, &damage, &problem);
    if (damage != LineDamage::kNone) {
      batch.damage.push_back("byte " + std::to_string(records.position + at) + ": line record " +
                             std::to_string(records.number + 1 + i) + ": " + problem +
                             "; written as qunbuild writes it");
    }
    // The text grows as a batch first needs it, up to its budget.
    if (text.size() - size < kMostLineText)
      text.resize(std::min(text.size() + kTextGrowth, kTextBudget + kMostLineText));
    size += LineAsText(line, n, text.data() + size);
    text[size++] = '\n';
    at += 1 + record[0];
  }
  batch.decoded = i;
  batch.size = size;
}

// Records and bytes per batch: a batch's text is written in one go.
constexpr size_t kBatchRecords = 8192;
constexpr size_t kBatchBytes = 64 * 1024;
// The records up to the end of the file, read in order, decoded side by
// side by this thread and the workers, and written in order by whichever
// of them finishes the batch that is next. 0 or an exit code.
int Text::Records(LineRecordReader& reader, OutputFile& out) {
  const size_t workers = OrderedPool::WorkersFor(8);
  std::vector<Batch> slots(workers + 2);
  int read_error = 0;
  int failed = 0;
  auto write = [&](Batch& done) {
    for (const std::string& note : done.damage) Note(note);
    if (failed == 0) failed = out.Write(done.text.data(), done.size);
  };
  OrderedRelay batches{
      [&](size_t slot) {
        Batch& batch = slots[slot];
        if ((read_error = reader.ReadBlock(kBatchRecords, kBatchBytes, &batch.records)) != 0)
          return false;
        batch.decoded = 0;
        return batch.records.count > 0;
      },
      [&](size_t slot) { Decode(slots[slot]); },
      [&](size_t slot) {
        Batch& done = slots[slot];
        write(done);
        // The rest of a batch whose text went past the budget.
        while (done.decoded < done.records.count) {
          Decode(done);
          write(done);
        }
      }};
  batches.Run(slots.size(), workers);
  if (read_error != 0)
    return Say("cannot read: " + ErrorText(read_error), kQhelpTrouble);
  CutRecord cut;
  if (reader.CutOff(&cut)) {
    Note("byte " + std::to_string(cut.position) + ": line record " +
         std::to_string(cut.number + 1) + " (" + Counted(cut.length, "byte") +
         ") is cut off by the end of the file, " + Counted(cut.length - cut.present, "byte") +
         " short; qunbuild stops there");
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
