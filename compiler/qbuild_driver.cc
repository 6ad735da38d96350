#include "compiler/qbuild_driver.h"

#include <cstdint>

#include "bufio/buffile.h"
#include "compiler/append_buf_file.h"
#include "compiler/help_compiler.h"
#include "compiler/qbuild_names.h"
#include "compiler/source_lines.h"
#include "shared/error_exit.h"
#include "shared/index_entry.h"

namespace qh {
namespace {

// The source's data areas, each taken whole: a fill happens exactly where
// BufReadLine would take its next byte.
class BufFileSource : public SourceBytes {
 public:
  explicit BufFileSource(BufFile& file) : file_(file) {}
  int Next(const uint8_t** data, size_t* size) override {
    *size = 0;
    if (file_.EofFlag) return 0;
    if (Status status = BufFill(file_)) return status;
    *data = file_.Data;
    *size = file_.FillCount;
    file_.BufIndex = static_cast<uint16_t>(file_.BufIndex + file_.BufLeft);
    file_.BufLeft = 0;
    return 0;
  }

 private:
  BufFile& file_;
};

Status WriteEntry(BufFile& file, const IndexEntry& entry) {
  uint8_t bytes[kEntrySize];
  EncodeEntry(entry, bytes);
  return BufWrite(file, bytes, kEntrySize, 0);
}

// Entries into the compiled help file, records into the scratch file, a
// progress message per chapter.
class QbuildOutput : public CompilerOutput {
 public:
  QbuildOutput(Platform& os, BufFile& scratch, BufFile& compiled)
      : os_(os), scratch_(scratch), compiled_(compiled) {}
  int WriteEntry(const IndexEntry& entry) override { return qh::WriteEntry(compiled_, entry); }
  void ChapterStarted(uint32_t number) override {
    WriteString(os_, "Chapter ");
    WriteNumber(os_, number);
    WriteChar(os_, '\r');
    os_.ConsoleFlush();
  }
  int RecordPosition(int32_t* position) override { return BufPos(scratch_, position); }
  int WriteRecord(const uint8_t* record, size_t size) override {
    return BufWrite(scratch_, record, static_cast<uint16_t>(size), 0);
  }

 private:
  Platform& os_;
  BufFile& scratch_;
  BufFile& compiled_;
};

std::string StopMessage(CompileStop stop) {
  switch (stop) {
    case CompileStop::kReadFailed: return "Error reading input file";
    case CompileStop::kEntryWriteFailed: return "Error writing to .HLX";
    case CompileStop::kPositionFailed:
    case CompileStop::kRecordWriteFailed: return "Error writing to .HLC";
    default: return "Error: " + std::string(LimitText(stop));
  }
}

void WriteStatistics(Platform& os, int64_t source_size, int64_t compiled_size) {
  WriteString(os, "Original file: ");
  WriteNumber(os, source_size / 1024);
  WriteString(os, "K,");
  os.ConsoleFlush();
  WriteString(os, " New file (with index):  ");
  WriteNumber(os, compiled_size / 1024);
  WriteString(os, "K,");
  os.ConsoleFlush();
  WriteString(os, " Percent gained: ");
  // An empty source saves nothing.
  WriteNumber(os, source_size == 0 ? 0 : 100 - (compiled_size * 100) / source_size);
  WriteString(os, "%");
  WriteLineEnd(os);
  os.ConsoleFlush();
}

}  // namespace

int RunQbuild(const std::vector<std::string>& args, Platform& os) {
  WriteLine(os, "Hypertext Compiler/Indexer 2.0");
  if (args.empty()) {
    WriteLine(os, "USAGE:  QBUILD inputfilename");
    WriteLine(os, "        generates .HLX file");
    os.ConsoleFlush();
    return kExitFailure;
  }
  const std::string& source_name = args[0];
  const QbuildNames names = QbuildOutputNames(source_name);
  const std::string& scratch_name = names.scratch;
  const std::string& compiled_name = names.compiled;

  BufFile source, scratch, compiled;
  if (BufOpen(os, source_name.c_str(), kModeRead, source, kBufFileSize) != 0)
    return ErrorExit(os, "Error opening " + source_name);
  // Creating a file that is the source would empty it before it is read.
  for (const std::string* name : {&scratch_name, &compiled_name}) {
    if (os.SameFileAsHandle(source.Handle, name->c_str()))
      return ErrorExit(os, "Error opening " + *name + ": it is the input file");
  }
  if (BufOpen(os, scratch_name.c_str(), kModeCreate, scratch, kBufFileSize) != 0)
    return ErrorExit(os, "Error opening " + scratch_name);
  // A compiled file that is the scratch file (a hard link, or a symbolic
  // link either way) would take the index and the line records at once, and
  // go with the scratch file when that is deleted.
  if (os.SameFileAsHandle(scratch.Handle, compiled_name.c_str()))
    return ErrorExit(os, "Error opening " + compiled_name + ": it is the scratch file");
  if (BufOpen(os, compiled_name.c_str(), kModeCreate, compiled, kBufFileSize) != 0)
    return ErrorExit(os, "Error opening " + compiled_name);

  BufFileSource bytes(source);
  SourceLineReader lines(bytes, kMaxLine);
  QbuildOutput output(os, scratch, compiled);
  HelpCompiler compiler(output);
  const CompileStatus status = CompileSource(lines, compiler);
  if (!status.ok()) return ErrorExit(os, StopMessage(status.stop));

  if (BufClose(scratch) != 0) return ErrorExit(os, "Error writing to .HLC");
  if (BufOpen(os, scratch_name.c_str(), kModeRead, scratch, kBufFileSize) != 0)
    return ErrorExit(os, "Error opening " + scratch_name);
  Status copied = AppendBufFile(scratch, compiled, INT32_MAX);
  if (copied != kStatusEof && copied != kStatusOk)
    return ErrorExit(os, "Error writing to .HLX");
  if (BufSeek(compiled, kSeekStart, 0) != 0) return ErrorExit(os, "Error writing to .HLX");
  if (WriteEntry(compiled, compiler.HeaderEntry()) != 0)
    return ErrorExit(os, "Error writing to .HLX");
  // Nothing can be lost closing a file that was only read.
  BufClose(source);
  BufClose(scratch);
  if (BufClose(compiled) != 0) return ErrorExit(os, "Error writing to .HLX");
  os.Delete(scratch_name.c_str());

  const CompileStatistics& stats = compiler.statistics();
  WriteStatistics(os, stats.source_size, stats.compiled_size());
  return kExitOk;
}

}  // namespace qh
