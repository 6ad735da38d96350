// qhelp build: the compiler core with today's conventions. The line
// records gather in a scratch file that has no name from the moment it is
// made (nothing can be left of it), the index in memory; at the end both
// go into the output, which appears whole or not at all.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "compiler/help_compiler.h"
#include "compiler/parallel_compile.h"
#include "platform/error_codes.h"
#include "qhelp/block_io.h"
#include "qhelp/edit_commands.h"
#include "qhelp/output_file.h"
#include "qhelp/qhelp_driver.h"
#include "qhelp/command_message.h"
#include "qhelp/text_conversion.h"
#include "support/ordered_pool.h"

namespace qh {
namespace {

constexpr std::string_view kCommand = "build";
// Packing takes most of a build's time; the thread that reads the source
// and writes the records keeps up with about this many.
constexpr size_t kPackingThreads = 4;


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

// The scratch file's records, read back from the start.
int CopyRecords(Platform& os, Handle scratch, uint64_t size, OutputFile& out) {
  uint32_t position = 0;
  if (int code = os.Seek(scratch, 0, kSeekStart, &position)) return code;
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
  // Compiles into the scratch file, then writes the output.
  int Compile(SourceBytes& bytes, Handle scratch);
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
};

int Build::Run() {
  FileBytes text(io_.os);
  if (int code = text.Open(source_))
    return Say(name_, "cannot open: " + Describe(code), kQhelpTrouble);
  if (OutputRefusal r = CheckOutput(io_.os, output_, text.handle(), args_.Has("force"));
      r != OutputRefusal::kNone)
    return Refused(r);

  SourceBytes* bytes = &text;
  std::unique_ptr<ConvertedBytes> converted;
  if (args_.Has("utf8")) {
    std::string error;
    if (!MakeConversion(args_, &conversion_, &error)) return Say(name_, error, kQhelpTrouble);
    conversion_messages_ = std::make_unique<ConversionMessages>(io_, name_);
    converter_ = std::make_unique<Utf8ToHelpSource>(conversion_.options, *conversion_messages_);
    converted = std::make_unique<ConvertedBytes>(text, *converter_);
    bytes = converted.get();
  }

  std::string scratch_name;
  Handle scratch = -1;
  if (int code = CreateTempBeside(io_.os, ScratchBeside(output_), &scratch_name, &scratch))
    return Say(shown_output_, "cannot create a scratch file beside it: " + Describe(code),
               kQhelpTrouble);
  // Nameless from now on: the system removes it when it is closed, or when
  // the run ends however it ends.
  io_.os.Delete(scratch_name.c_str());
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
  if (status.stop == CompileStop::kReadFailed)
    return Say(name_, "cannot read: " + Describe(status.code) + NothingWritten(), kQhelpTrouble);
  if (status.stop == CompileStop::kRecordWriteFailed)
    return Say(shown_output_, "cannot write the scratch file: " + Describe(status.code) +
                            NothingWritten(), kQhelpTrouble);
  if (!status.ok())
    return Say(name_ + ":" + std::to_string(status.editor_line),
               std::string(LimitText(status.stop)) + NothingWritten(), kQhelpProblems);
  if (converter_ && converter_->errors() > 0)
    return Say(name_, ErrorsSummary(*converter_, *conversion_messages_) + NothingWritten(),
               kQhelpProblems);
  if (int code = records.Flush())
    return Say(shown_output_, "cannot write the scratch file: " + Describe(code) + NothingWritten(),
               kQhelpTrouble);

  // The header takes the placeholder's place at the head of the index.
  std::string& index = products.index();
  uint8_t header[kEntrySize];
  EncodeEntry(compiler.HeaderEntry(), header);
  index.replace(0, kEntrySize, reinterpret_cast<const char*>(header), kEntrySize);

  OutputFile out(io_, output_);
  if (int code = out.Open())
    return Say(shown_output_, "cannot create a temporary file beside it: " + Describe(code),
               kQhelpTrouble);
  int code = out.Write(index.data(), index.size());
  if (code == 0) code = CopyRecords(io_.os, scratch, records.count(), out);
  if (code == 0) code = out.Commit(args_.Has("force"));
  if (code != 0) return Say(shown_output_, WriteFailureText(code, out.is_stdout()), kQhelpTrouble);
  if (args_.Has("verbose")) Statistics(compiler.statistics(), out.count());
  return kQhelpOk;
}

void Build::Statistics(const CompileStatistics& stats, uint64_t written) {
  const int64_t saved =
      stats.source_size == 0 ? 0 : 100 - static_cast<int64_t>(written) * 100 / stats.source_size;
  std::string text = std::to_string(stats.lines) + " lines, " + std::to_string(stats.chapters) +
                     (stats.chapters == 1 ? " chapter, " : " chapters, ") +
                     std::to_string(stats.source_size) + " bytes of text in " +
                     std::to_string(written) + " bytes (" + std::to_string(saved) + "% saved)";
  if (converter_) {
    if (conversion_.options.translit)
      text += ", " + std::to_string(converter_->transliterated()) + " characters transliterated";
    if (conversion_.options.chapter_at)
      text += ", " + std::to_string(converter_->chapters_made()) + " chapter lines made";
  }
  Say(name_, text + " -> " + shown_output_, 0);
}

}  // namespace

std::string ReplaceExtension(const std::string& name, const std::string& extension) {
  const size_t slash = name.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.rfind('.');
  // A full stop that starts the name part (".profile") begins no extension.
  const bool has_extension = dot != std::string::npos && dot > base;
  return name.substr(0, has_extension ? dot : name.size()) + extension;
}

std::string DefaultCompiledName(const std::string& source) {
  return ReplaceExtension(source, ".HLX");
}

int BuildCommand(Streams& io, const CommandArgs& args) {
  const std::string& source = args.operands[0];
  const std::string output = args.Value("output", DefaultCompiledName(source));
  Build build(io, args, source, output);
  return build.Run();
}

}  // namespace qh
