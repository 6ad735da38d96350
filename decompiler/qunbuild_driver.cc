#include "decompiler/qunbuild_driver.h"

#include "bufio/buffile.h"
#include "decompiler/check_io.h"
#include "decompiler/line_unpacker.h"
#include "platform/record_file.h"
#include "shared/error_exit.h"
#include "shared/index_entry.h"
#include "shared/strip_ext.h"

namespace qh {

int RunQunbuild(const std::vector<std::string>& args, Platform& os) {
  static constexpr char kReadError[] = "Error reading input file.";
  WriteLine(os, "Hypertext De-compiler 2.0");
  if (args.empty()) {
    WriteLine(os, "USAGE:  QUNBUILD inputfilename outputfilename");
    os.ConsoleFlush();
    return kExitFailure;
  }

  // Only read: a compiled help file on read-only media must decompile.
  RecordFile input(os);
  input.Open(args[0].c_str(), kAccessRead);
  if (CheckIO(os, input, "Error opening input file.")) return kExitFailure;

  std::string output_name = args.size() >= 2 ? args[1] : std::string();
  if (output_name.empty()) output_name = StripExt(args[0]) + ".HLP";
  // Creating the output would empty the input before it is read.
  if (os.SameFileAsHandle(input.handle(), output_name.c_str()))
    return ErrorExit(os, "Error: output file is the input file.");

  BufFile output;
  if (BufOpen(os, output_name.c_str(), kModeCreate, output, kBufFileSize) != 0)
    return ErrorExit(os, "Error opening output file.");

  uint8_t header[kEntrySize] = {};
  input.BlockRead(header, kEntrySize);
  if (CheckIO(os, input, kReadError)) return kExitFailure;
  const IndexEntry entry = DecodeEntry(header);
  // An unfinished file still holds the placeholder's -1 here.
  if (entry.Offset < 0) return ErrorExit(os, kReadError);
  input.Seek(entry.Offset);

  // Each line is decoded straight into the output's data area (the room
  // behind it takes a line that runs past it), and most records where they
  // lie in the input's read-ahead block.
  const LineDecoder unpack = FastestLineDecoder();
  ShortString packed;
  for (;;) {
    const uint8_t* codes;
    size_t L;
    if (const uint8_t* held = input.TakeHeldRecord()) {
      codes = held + 1;
      L = held[0];
    } else {
      size_t got = input.BlockReadCount(&packed.length, 1);
      if (CheckIO(os, input, kReadError)) return kExitFailure;
      if (got == 0) break;
      if (packed.length > 0) input.BlockRead(packed.chars, packed.length);
      if (CheckIO(os, input, kReadError)) return kExitFailure;
      codes = packed.chars;
      L = packed.length;
    }
    const size_t n = unpack(codes, L, BufLineRoom(output), nullptr);
    if (BufEndLine(output, static_cast<uint16_t>(n)) != 0)
      return ErrorExit(os, "Error writing to output file.");
  }
  if (BufClose(output) != 0) return ErrorExit(os, "Error writing to output file.");
  input.Close();
  input.IOResult();  // nothing can be lost closing the input
  return kExitOk;
}

}  // namespace qh
