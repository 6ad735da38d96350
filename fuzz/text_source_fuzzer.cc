// qhelp text's characters and qhelp source's reading of them. The first
// byte chooses: even, the rest is a line of a help text (at most 255
// bytes), which text then source must give back exactly, in stretches of
// any size; odd, the rest is any text, which source must read without
// fault, each error counted once and nothing transliterated unasked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editing/text_mapping.h"
#include "editing/utf8_source.h"
#include "fuzz/fuzz_check.h"

namespace {

class Count : public qh::ConversionReport {
 public:
  void Error(uint64_t, uint64_t, const std::string&) override { ++errors; }
  void Warning(uint64_t, uint64_t, const std::string&) override {}
  uint64_t errors = 0;
};

std::string Convert(const std::string& text, size_t piece, bool translit, Count& count) {
  qh::ConversionOptions options;
  options.translit = translit;
  qh::Utf8ToHelpSource converter(options, count);
  std::string out;
  for (size_t at = 0; at < text.size(); at += piece) {
    const std::string part = text.substr(at, piece);
    converter.Take(reinterpret_cast<const uint8_t*>(part.data()), part.size(), &out);
  }
  converter.Finish(&out);
  FUZZ_CHECK(converter.errors() == count.errors);
  if (!translit) FUZZ_CHECK(converter.transliterated() == 0);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] / 2 % 7;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    const std::string line = rest.substr(0, 255);
    std::string text;
    qh::AppendLineAsText(text, reinterpret_cast<const uint8_t*>(line.data()), line.size());
    text += '\n';
    Count count;
    FUZZ_CHECK(Convert(text, piece, false, count) == line + "\r\n");
    FUZZ_CHECK(count.errors == 0);
    return 0;
  }
  Count plain, translit;
  const std::string strict = Convert(rest, piece, false, plain);
  const std::string lenient = Convert(rest, piece, true, translit);
  // Transliteration only mends errors, and whole texts convert alike in
  // pieces of any size.
  FUZZ_CHECK(translit.errors <= plain.errors);
  Count whole;
  FUZZ_CHECK(Convert(rest, rest.size() + 1, false, whole) == strict);
  FUZZ_CHECK(whole.errors == plain.errors);
  if (plain.errors == 0) FUZZ_CHECK(lenient == strict);
  return 0;
}
