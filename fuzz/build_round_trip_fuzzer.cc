// qbuild, then qunbuild, in-process on an arbitrary help source: the text
// that comes back is the lines the reader yields from the source, each
// ended by CR LF; the compiled file has one entry per chapter line and no
// scratch file is left. A source beyond the format's limits must end with
// its message instead.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bufio/buffile.h"
#include "compiler/line_packer.h"
#include "compiler/qbuild_driver.h"
#include "decompiler/qunbuild_driver.h"
#include "fuzz/fuzz_check.h"
#include "platform/fake_platform.h"
#include "shared/index_entry.h"

namespace {

// The lines as the buffered file unit reads them, and how many are chapter
// lines.
std::string ReaderText(const std::string& source, size_t* chapters) {
  qh::MemoryPlatform memory;
  memory.SetFile("s", source);
  qh::BufFile file;
  FUZZ_CHECK(qh::BufOpen(memory, "s", qh::kModeRead, file, qh::kBufFileSize) == 0);
  std::string text;
  qh::ShortString line;
  *chapters = 0;
  while (qh::BufReadLine(file, line, qh::kMaxLine) == qh::kStatusOk) {
    if (line.length > 0 && line.chars[0] == 12) ++*chapters;
    text.append(line.view());
    text += "\r\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  qh::MemoryPlatform memory;
  memory.SetFile("s.txt", source);
  const int built = qh::RunQbuild({"s.txt"}, memory);
  FUZZ_CHECK(memory.FileBytes("s.txt") == source);
  if (built != 0) {
    FUZZ_CHECK(built == 1);
    FUZZ_CHECK(memory.console().find("Error: too many") != std::string::npos);
    return 0;
  }
  FUZZ_CHECK(!memory.HasFile("s.HLC"));
  const std::string compiled = memory.FileBytes("s.HLX");
  size_t chapters = 0;
  const std::string text = ReaderText(source, &chapters);
  FUZZ_CHECK(compiled.size() >= qh::kEntrySize * (chapters + 1));
  const qh::IndexEntry header =
      qh::DecodeEntry(reinterpret_cast<const uint8_t*>(compiled.data()));
  FUZZ_CHECK(header.title() == qh::kFormatTag);
  FUZZ_CHECK(header.Offset == static_cast<int32_t>(qh::kEntrySize * (chapters + 1)));

  FUZZ_CHECK(qh::RunQunbuild({"s.HLX", "s.out"}, memory) == 0);
  FUZZ_CHECK(memory.FileBytes("s.out") == text);
  return 0;
}
