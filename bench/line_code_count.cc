// line_code_count pack|unpack REPS: runs PackLine or UnpackLine REPS times
// over the benchmark's lines, for an instruction count under callgrind (the
// count of REPS = 0 is the set-up, to be taken off), and prints the bytes
// of text one repetition covers.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/line_code_data.h"
#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "pack") != 0 && std::strcmp(argv[1], "unpack") != 0)) {
    std::fprintf(stderr, "usage: line_code_count pack|unpack REPS\n");
    return 2;
  }
  const bool pack = std::strcmp(argv[1], "pack") == 0;
  const int reps = std::atoi(argv[2]);
  const qh::bench::LineCodeData d = qh::bench::MakeLineCodeData();
  uint8_t out[300];
  size_t sum = 0;
  const size_t lines = d.line_start.size() - 1;
  for (int r = 0; r < reps; ++r) {
    for (size_t i = 0; i < lines; ++i) {
      if (pack)
        sum += qh::PackLine(d.line_chars.data() + d.line_start[i],
                            d.line_start[i + 1] - d.line_start[i], out);
      else
        sum += qh::UnpackLine(d.record_bytes.data() + d.record_start[i],
                              d.record_start[i + 1] - d.record_start[i], out);
    }
  }
  std::printf("%zu %zu\n", d.text_bytes, sum);
  return 0;
}
