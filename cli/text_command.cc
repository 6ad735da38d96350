// qhelp text: every line record of a compiled help file, in file order,
// as a line of UTF-8 text (editing/text_mapping.h), each ended by LF. It
// reads the records as qunbuild does, from the header's Offset to the end
// of the file, so that `qhelp source` of the text gives back exactly what
// qunbuild writes.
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
  std::string text;                 // the lines, each ended by LF
  std::vector<std::string> damage;  // a note for each damaged record, in order
};

// Decodes each record and writes its line as text. Runs on a worker
// thread: touches nothing but the batch.
void Decode(Batch& batch) {
  batch.text.clear();
  batch.damage.clear();
  const RecordBlock& records = batch.records;
  uint8_t line[kMaxRecordText];
  LineDamage damage;
  std::string problem;
  size_t at = 0;
  for (size_t i = 0; i < records.count; ++i) {
    const uint8_t* record = records.bytes.data() + at;
    const size_t n = DecodeLineRecord(record, line, &damage, &problem);
    if (damage != LineDamage::kNone) {
      batch.damage.push_back("byte " + std::to_string(records.position + at) + ": line record " +
                             std::to_string(records.number + 1 + i) + ": " + problem +
                             "; written as qunbuild writes it");
    }
    AppendLineAsText(batch.text, line, n);
    batch.text += '\n';
    at += 1 + record[0];
  }
}

// Records per batch: each batch wakes a worker, which costs about as much
// as decoding a few hundred short lines. A batch's text stays below 800 KB
// whatever the records hold (a line of 255 characters, 3 bytes each), and
// is about 40 to 80 KB for text as people write it.
constexpr size_t kBatchRecords = 1024;
// The records up to the end of the file, decoded side by side and written
// in order, while this thread reads the next batches. 0 or an exit code.
int Text::Records(LineRecordReader& reader, OutputFile& out) {
  const size_t workers = OrderedPool::WorkersFor(8);
  std::vector<Batch> slots(workers + 2);
  size_t filling = 0;  // the slot read into next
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

  int read_error = 0;
  for (;;) {
    if (pool.pending() == slots.size()) write_oldest();
    Batch* batch = &slots[filling];
    if ((read_error = reader.ReadBlock(kBatchRecords, &batch->records)) != 0) break;
    if (batch->records.count == 0) break;
    pool.Submit([batch](size_t) { Decode(*batch); });
    filling = (filling + 1) % slots.size();
  }
  while (pool.pending() > 0) write_oldest();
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
