// The unpacker on arbitrary records: it never reads past the record's bytes
// (the record is copied to a buffer of exactly its size), never writes more
// than 255 characters (into a buffer of exactly 255), and gives the line the
// line code says, also when it looks at the codes; a record that the reader
// takes for the packer's from those codes is the packer's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "fault/hostile_files.h"
#include "fuzz/fuzz_check.h"
#include "reading/packer_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t L = size > 255 ? 255 : size;
  auto record = std::make_unique<uint8_t[]>(L);
  std::copy(data, data + L, record.get());
  auto line = std::make_unique<uint8_t[]>(qh::kMaxText);
  const size_t n = qh::UnpackLine(record.get(), L, line.get());
  FUZZ_CHECK(n <= qh::kMaxText);
  FUZZ_CHECK(std::string(reinterpret_cast<char*>(line.get()), n) ==
             qh::ReferenceLine(record.get(), L));

  qh::LineCodes codes;
  auto seen = std::make_unique<uint8_t[]>(qh::kMaxText);
  FUZZ_CHECK(qh::UnpackLine(record.get(), L, seen.get(), &codes) == n);
  FUZZ_CHECK(std::equal(seen.get(), seen.get() + n, line.get()));
  if (qh::IsPackersRecord(record.get(), L, seen.get(), n, codes)) {
    uint8_t again[qh::kMaxRecord];
    FUZZ_CHECK(n <= qh::kMaxLine && qh::PackLine(seen.get(), n, again) == L &&
               std::equal(again, again + L, record.get()));
  }

  // The short-string form gives the same line.
  qh::ShortString packed, text;
  packed.length = static_cast<uint8_t>(L);
  std::copy(data, data + L, packed.chars);
  qh::UnpackLine(packed, text);
  FUZZ_CHECK(text.view() == std::string_view(reinterpret_cast<char*>(line.get()), n));
  return 0;
}
