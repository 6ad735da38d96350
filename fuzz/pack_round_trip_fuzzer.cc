// The packer on arbitrary lines of up to 254 bytes: the record has at most
// 255 bytes, it is the raw form exactly when the packed form would be longer
// than the line, and unpacking it gives the line back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "fuzz/fuzz_check.h"
#include "reference/reference_line_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t n = size > qh::kMaxLine ? qh::kMaxLine : size;
  auto line = std::make_unique<uint8_t[]>(n);
  std::copy(data, data + n, line.get());
  auto record = std::make_unique<uint8_t[]>(qh::kMaxRecord);
  const size_t L = qh::PackLine(line.get(), n, record.get());
  FUZZ_CHECK(L <= qh::kMaxRecord);

  // The reference coder follows the rules one nibble at a time, so the
  // record must be its record byte for byte: the same table, the same
  // runs, and the raw form exactly when the packed form would be longer.
  const std::vector<uint8_t> want = qh::ReferencePack(line.get(), n);
  FUZZ_CHECK(L == want.size());
  FUZZ_CHECK(std::equal(want.begin(), want.end(), record.get()));

  auto back = std::make_unique<uint8_t[]>(qh::kMaxText);
  const size_t m = qh::UnpackLine(record.get(), L, back.get());
  FUZZ_CHECK(m == n);
  FUZZ_CHECK(std::equal(back.get(), back.get() + m, line.get()));
  return 0;
}
