// line_code_count pack|unpack|walk REPS [help|manual]: runs PackLine,
// UnpackLine or the plain walker WalkLine REPS times over the benchmark's
// lines of the kind given (help screens by default), for an instruction
// count under callgrind (the count of REPS = 0 is the set-up, to be taken
// off), and prints the bytes of text one repetition covers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/line_code_data.h"
#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "decompiler/line_walker.h"

int main(int argc, char** argv) {
  const std::string op = argc == 3 || argc == 4 ? argv[1] : "";
  const std::string kind = argc == 4 ? argv[3] : "help";
  if ((op != "pack" && op != "unpack" && op != "walk") || (kind != "help" && kind != "manual")) {
    std::fprintf(stderr, "usage: line_code_count pack|unpack|walk REPS [help|manual]\n");
    return 2;
  }
  const int reps = std::atoi(argv[2]);
  const qh::bench::LineCodeData d = qh::bench::MakeLineCodeData(
      kind == "manual" ? qh::bench::SourceKind::kManual : qh::bench::SourceKind::kHelp);
  uint8_t out[300];
  size_t sum = 0;
  const size_t lines = d.line_start.size() - 1;
  for (int r = 0; r < reps; ++r) {
    for (size_t i = 0; i < lines; ++i) {
      const uint8_t* record = d.record_bytes.data() + d.record_start[i];
      const size_t L = d.record_start[i + 1] - d.record_start[i];
      if (op == "pack")
        sum += qh::PackLine(d.line_chars.data() + d.line_start[i],
                            d.line_start[i + 1] - d.line_start[i], out);
      else if (op == "unpack")
        sum += qh::UnpackLine(record, L, out);
      else
        sum += qh::WalkLine(record, L, out).stored;
    }
  }
  std::printf("%zu %zu\n", d.text_bytes, sum);
  return 0;
}
