// qunbuild in-process on an arbitrary input file: exit 0 or 1, the banner
// and at most one of its messages, the input untouched, and the output that
// the layout calls for (exactly on exit 0, a prefix of it on exit 1).
#include <cstddef>
#include <cstdint>
#include <string>

#include "decompiler/qunbuild_driver.h"
#include "fault/hostile_files.h"
#include "fuzz/fuzz_check.h"
#include "platform/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  qh::MemoryPlatform memory;
  memory.SetFile("in.HLX", file);
  const int code = qh::RunQunbuild({"in.HLX"}, memory);
  const qh::QunbuildOutcome want = qh::ExpectQunbuild(file);

  FUZZ_CHECK(code == want.exit_code);
  FUZZ_CHECK(memory.FileBytes("in.HLX") == file);
  FUZZ_CHECK(memory.HasFile("in.HLP"));
  const std::string out = memory.FileBytes("in.HLP");
  const std::string banner = qh::kQunbuildBanner;
  if (code == 0) {
    FUZZ_CHECK(memory.console() == banner);
    FUZZ_CHECK(out == want.output);
  } else {
    FUZZ_CHECK(memory.console() == banner + qh::kQunbuildReadError + "\r\n");
    FUZZ_CHECK(out.size() <= want.output.size());
    FUZZ_CHECK(want.output.compare(0, out.size(), out) == 0);
  }
  return 0;
}
