// qhelp build: the compiler core with today's conventions. The output
// appears whole or not at all. For a DOS source the look at its bytes has
// counted its chapter lines, so the index's size is known: the line
// records go straight into the output's temporary file behind the room
// the index takes, which is written last. Otherwise (standard output, a
// text converted as it is read) the records gather in a scratch file that
// has no name from the moment it is made (nothing can be left of it), the
// index in memory, and at the end both go into the output.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cli/command_message.h"
#include "cli/conversion_messages.h"
#include "cli/edit_commands.h"
#include "cli/qhelp_driver.h"
#include "cli/shown_names.h"
#include "compiler/help_compiler.h"
#include "compiler/parallel_compile.h"
#include "editing/help_file_names.h"
#include "editing/source_reading.h"
#include "editing/text_conversion.h"
#include "platform/block_io.h"
#include "platform/error_codes.h"
#include "platform/output_file.h"
#include "platform/reread_bytes.h"
#include "qhelp/display.h"
#include "support/counted.h"
#include "support/ordered_pool.h"

namespace qh {
namespace {

constexpr std::string_view kCommand = "build";
// Packing takes most of a build's time; the thread that reads the source
// and writes the records keeps up with about this many.
constexpr size_t kPackingThreads = 8;

// Entries into memory (at most 2427 of 27 bytes), records into the scratch
// file.
class BuildOutput : public CompilerOutput {
 public:
  explicit BuildOutput(BlockWriter& records) : records_(records) {}
  int WriteEntry(const IndexEntry& entry) override {
    uint8_t bytes[kEntrySize];
    EncodeEntry(entry, bytes);
    index_.append(reinterpret_cast<const char*>(bytes), kEntrySize);
    return 0;
  }
  int RecordPosition(int32_t* position) override {
    // The records stay below 2^31 bytes: the compiler stops before.
    *position = static_cast<int32_t>(records_.count());
    return 0;
  }
  int WriteRecord(const uint8_t* record, size_t size) override {
    return records_.Write(record, size);
  }
  // The index as it was written: the placeholder first.
  std::string& index() { return index_; }

 private:
  BlockWriter& records_;
  std::string index_;
};

// The records of a scratch file, read back from position start on.
int CopyRecords(Platform& os, Handle scratch, uint32_t start, uint64_t size, OutputFile& out) {
  uint32_t position = 0;
  if (int code = os.Seek(scratch, static_cast<int32_t>(start), kSeekStart, &position)) return code;
  std::vector<uint8_t> block(kBlockSize);
  while (size > 0) {
    size_t got = 0;
    const size_t want = size < block.size() ? static_cast<size_t>(size) : block.size();
    if (int code = os.Read(scratch, block.data(), want, &got)) return code;
    if (got == 0) return EIO;  // the scratch file lost bytes
    if (int code = out.Write(block.data(), got)) return code;
    size -= got;
  }
  return 0;
}

std::string Describe(int code) { return ErrorText(code); }

// Where the scratch file goes: beside the output, or for standard output
// in the directory of temporary files.
std::string ScratchBeside(const std::string& output) {
  if (output != kStandardStream) return output;
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir != 0 ? dir : "/tmp") + "/qhelp-build";
}

// The index with the header in the placeholder's place at its head.
const std::string& FinishedIndex(BuildOutput& products, const HelpCompiler& compiler) {
  std::string& index = products.index();
  uint8_t header[kEntrySize];
  EncodeEntry(compiler.HeaderEntry(), header);
  index.replace(0, kEntrySize, reinterpret_cast<const char*>(header), kEntrySize);
  return index;
}

class Build {
 public:
  Build(Streams& io, const CommandArgs& args, std::string source, std::string output)
      : io_(io), args_(args), source_(std::move(source)), output_(std::move(output)),
        name_(ShownName(source_)), shown_output_(ShownOutput(output_)) {}

  int Run();

 private:
  int Say(const std::string& who, const std::string& text, int code) {
    CommandMessage(io_, kCommand, who + ": " + text);
    return code;
  }
  int Refused(OutputRefusal refusal) { return Say(shown_output_, RefusalText(refusal), kQhelpTrouble); }
  std::string NothingWritten() const {
    return output_ == kStandardStream ? "" : "; " + shown_output_ + " not written";
  }
  // Chooses how the source is read: its bytes as qbuild reads them, or
  // as a text that is converted first (--utf8 and the conversion's
  // options, or a source that is no DOS help source, which gets a note).
  // 0 with *bytes what to compile, or an exit code.
  int ChooseReading(FileBytes& file, RereadBytes& looked_at, SourceBytes** bytes);
  // Compiles into the scratch file, then writes the output.
  int Compile(SourceBytes& bytes, Handle scratch);
  // Compiles straight into the output, the records behind the room that the
  // index of the chapters counted takes.
  int CompileInPlace(SourceBytes& bytes, uint64_t chapters);
  // The compile's stops and failures, as both ways tell them: 0 or an exit
  // code.
  int Stopped(const CompileStatus& status, const std::string& records_file);
  // Opens the output's temporary file (telling what earlier runs left
  // beside it): 0 or an exit code, said.
  int Open(OutputFile& out);
  // The output whole: the index, then size bytes of records read from
  // records_file at start, put in place. 0 or an exit code, said.
  int WriteWhole(const std::string& index, Handle records_file, uint32_t start, uint64_t size);
  void Statistics(const CompileStatistics& stats, uint64_t written);

  Streams& io_;
  const CommandArgs& args_;
  const std::string source_;
  const std::string output_;
  const std::string name_;  // the source as messages show it
  const std::string shown_output_;
  Conversion conversion_;
  std::unique_ptr<ConversionMessages> conversion_messages_;
  std::unique_ptr<Utf8ToHelpSource> converter_;
  std::unique_ptr<ConvertedBytes> converted_;
  bool reading_chosen_ = false;  // the source's bytes chose the text reading
  // The chapter lines the look counted in a DOS source.
  std::optional<uint64_t> counted_chapters_;
};

int Build::ChooseReading(FileBytes& file, RereadBytes& looked_at, SourceBytes** bytes) {
  *bytes = &file;
  bool as_text = AsksForText(args_);
  if (!as_text && !args_.Has("bytes")) {
    SourceLook look;
    int code = LookAtSource(looked_at, &look);
    if (code == 0) code = looked_at.Restart();
    if (code != 0)
      return Say(name_, "cannot read: " + Describe(code) + NothingWritten(), kQhelpTrouble);
    *bytes = &looked_at;
    as_text = reading_chosen_ = !look.IsDosSource();
    if (!as_text) counted_chapters_ = look.chapter_lines();
    if (reading_chosen_)
      Say(name_, "read as " + look.Description() +
                     ", as --utf8 reads it; --bytes compiles its bytes as qbuild does", 0);
  }
  if (!as_text) return 0;
  std::string error;
  if (!ConversionFromArgs(args_, &conversion_, &error)) return Say(name_, error, kQhelpTrouble);
  conversion_messages_ = std::make_unique<ConversionMessages>(io_, name_);
  converter_ = std::make_unique<Utf8ToHelpSource>(conversion_.options, *conversion_messages_);
  converted_ = std::make_unique<ConvertedBytes>(**bytes, *converter_);
  *bytes = converted_.get();
  return 0;
}

int Build::Run() {
  FileBytes text(io_.os);
  if (int code = text.Open(source_))
    return Say(name_, "cannot open: " + Describe(code), kQhelpTrouble);
  if (OutputRefusal r = CheckOutput(io_.os, output_, text.handle(), args_.Has("force"));
      r != OutputRefusal::kNone)
    return Refused(r);

  RereadBytes looked_at(io_.os, text);
  SourceBytes* bytes = nullptr;
  if (int code = ChooseReading(text, looked_at, &bytes)) return code;
  // A DOS source whose chapter lines the look counted goes straight into a
  // file: the index's size is known before the records come. Standard
  // output, and a text that is converted as it is read, take the scratch
  // file.
  if (counted_chapters_ && output_ != kStandardStream)
    return CompileInPlace(*bytes, *counted_chapters_);

  std::string scratch_name;
  Handle scratch = -1;
  if (int code = CreateTempBeside(io_.os, ScratchBeside(output_), &scratch_name, &scratch))
    return Say(shown_output_, "cannot create a scratch file beside it: " + Describe(code),
               kQhelpTrouble);
  // Nameless from now on: the system removes it when it is closed, or when
  // the run ends however it ends.
  if (int code = RemoveMadeFile(io_.os, scratch_name)) {
    io_.os.Close(scratch);
    return Say(TerminalSafe(scratch_name),
               "cannot remove this unfinished file: " + Describe(code) + NothingWritten(),
               kQhelpTrouble);
  }
  const int code = Compile(*bytes, scratch);
  io_.os.Close(scratch);
  return code;
}

int Build::Compile(SourceBytes& bytes, Handle scratch) {
  BlockWriter records(io_.os, scratch);
  BuildOutput products(records);
  HelpCompiler compiler(products);
  // A conversion tells each problem as it meets it, so its text is read no
  // further than the lines compiled: no message comes of text after a stop.
  SourceLineReader lines(bytes, kMaxLine);
  const CompileStatus status =
      converter_ ? CompileSource(lines, compiler)
                 : CompileSourceInParallel(bytes, compiler, OrderedPool::WorkersFor(kPackingThreads));
  if (int code = Stopped(status, "the scratch file")) return code;
  if (int code = records.Flush())
    return Say(shown_output_, "cannot write the scratch file: " + Describe(code) + NothingWritten(),
               kQhelpTrouble);

  const std::string& index = FinishedIndex(products, compiler);
  if (int code = WriteWhole(index, scratch, 0, records.count())) return code;
  if (converter_ && converter_->replaced() > 0)
    Say(name_, ReplacedNote(conversion_, *converter_), 0);
  if (args_.Has("verbose")) Statistics(compiler.statistics(), index.size() + records.count());
  return kQhelpOk;
}

int Build::Stopped(const CompileStatus& status, const std::string& records_file) {
  if (status.stop == CompileStop::kReadFailed)
    return Say(name_, "cannot read: " + Describe(status.code) + NothingWritten(), kQhelpTrouble);
  if (converter_ && !converter_->library_failure().empty())
    return Say(name_, "cannot transliterate: " + converter_->library_failure() + NothingWritten(),
               kQhelpTrouble);
  if (status.stop == CompileStop::kRecordWriteFailed)
    return Say(shown_output_, "cannot write " + records_file + ": " + Describe(status.code) +
                                  NothingWritten(),
               kQhelpTrouble);
  if (!status.ok())
    return Say(name_ + ":" + std::to_string(status.editor_line),
               std::string(LimitText(status.stop)) + NothingWritten(), kQhelpProblems);
  // A pattern the matcher gave up on is no fault of the text.
  if (converter_ && converter_->errors() > 0)
    return Say(name_, ErrorsSummary(*converter_, *conversion_messages_, reading_chosen_) +
                          NothingWritten(),
               converter_->matcher_failed() ? kQhelpTrouble : kQhelpProblems);
  return 0;
}

int Build::Open(OutputFile& out) {
  TellLeftOvers(io_, kCommand, out);
  if (int code = out.Open())
    return Say(shown_output_, "cannot create a temporary file beside it: " + Describe(code),
               kQhelpTrouble);
  return 0;
}

int Build::WriteWhole(const std::string& index, Handle records_file, uint32_t start,
                      uint64_t size) {
  OutputFile out(io_.os, output_);
  if (int code = Open(out)) return code;
  int code = out.Write(index.data(), index.size());
  if (code == 0) code = CopyRecords(io_.os, records_file, start, size, out);
  if (code == 0) code = out.Commit(args_.Has("force"));
  if (code != 0) return Say(shown_output_, WriteFailureText(code, out.is_stdout()), kQhelpTrouble);
  return 0;
}

int Build::CompileInPlace(SourceBytes& bytes, uint64_t chapters) {
  OutputFile out(io_.os, output_);
  if (int code = Open(out)) return code;
  auto failed = [&](int code) {
    return Say(shown_output_, WriteFailureText(code, false), kQhelpTrouble);
  };
  // (A count past the limit stops the compile: the room does not matter.)
  const uint32_t room = static_cast<uint32_t>(kEntrySize * (std::min<uint64_t>(chapters, kMaxChapters) + 1));
  uint32_t at = 0;
  if (int code = io_.os.Seek(out.handle(), static_cast<int32_t>(room), kSeekStart, &at))
    return failed(code);
  BlockWriter records(io_.os, out.handle());
  records.SendOutBehind(out.behind(), room);
  BuildOutput products(records);
  HelpCompiler compiler(products);
  const CompileStatus status =
      CompileSourceInParallel(bytes, compiler, OrderedPool::WorkersFor(kPackingThreads));
  if (int code = Stopped(status, "the file")) return code;
  if (int code = records.Flush()) return failed(code);

  const std::string& index = FinishedIndex(products, compiler);
  if (index.size() == room) {
    size_t written = 0;
    int code = io_.os.Seek(out.handle(), 0, kSeekStart, &at);
    if (code == 0) code = io_.os.Write(out.handle(), index.data(), index.size(), &written);
    if (code == 0 && written < index.size()) code = ENOSPC;
    if (code == 0) code = out.Commit(args_.Has("force"));
    if (code != 0) return failed(code);
  } else {
    // The source changed between the look and the compile: the records are
    // not where the index ends, so they go behind it in another file.
    if (int code = WriteWhole(index, out.handle(), room, records.count())) return code;
  }
  if (args_.Has("verbose")) Statistics(compiler.statistics(), index.size() + records.count());
  return kQhelpOk;
}

// "85% saved", or for a file that grew "grew by 357%".
std::string SizeChange(int64_t source_size, uint64_t written) {
  if (source_size == 0) return "";
  // As qbuild figures it: 100 - written x 100 div source.
  const int64_t share = static_cast<int64_t>(written) * 100 / source_size;
  if (static_cast<int64_t>(written) <= source_size)
    return " (" + std::to_string(100 - share) + "% saved)";
  if (share == 100) return " (grew by less than 1%)";
  return " (grew by " + std::to_string(share - 100) + "%)";
}

void Build::Statistics(const CompileStatistics& stats, uint64_t written) {
  std::string text = Counted(stats.lines, "line") + ", " + Counted(stats.chapters, "chapter") +
                     ", " + Counted(stats.source_size, "byte") + " of text in " +
                     Counted(written, "byte") + SizeChange(stats.source_size, written);
  if (converter_) {
    const std::string done = ConversionDone(conversion_, *converter_);
    if (!done.empty()) text += ", " + done;
  }
  Say(name_, text + " -> " + shown_output_, 0);
}

}  // namespace

int BuildCommand(Streams& io, const CommandArgs& args) {
  const std::string& source = args.operands[0];
  const std::string output = args.Value("output", DefaultCompiledName(source));
  Build build(io, args, source, output);
  return build.Run();
}

}  // namespace qh
