// What `qhelp build --utf8` would make of a source, tried in memory before
// `qhelp check` advises it: the conversion with every option that can
// help, and the compiler core's rules over what it gives.
#ifndef QH_EDITING_CONVERSION_TRIAL_H_
#define QH_EDITING_CONVERSION_TRIAL_H_

#include <cstdint>
#include <string>

#include "compiler/help_compiler.h"
#include "editing/utf8_source.h"
#include "support/source_bytes.h"

namespace qh {

// The compiler's products, only counted: a trial or a check wants its
// rules and its limits, not its bytes.
class CountingOutput : public CompilerOutput {
 public:
  int WriteEntry(const IndexEntry&) override { return 0; }
  int RecordPosition(int32_t* position) override {
    *position = static_cast<int32_t>(bytes_);
    return 0;
  }
  int WriteRecord(const uint8_t*, size_t size) override {
    bytes_ += size;
    return 0;
  }

 private:
  int64_t bytes_ = 0;
};

// The character that the trial writes for what no table converts.
inline constexpr char kTrialReplacement = '?';

struct ConversionTrial {
  // The conversion with --translit and --replace kTrialReplacement: what
  // it transliterated, replaced, and the errors that no option mends.
  ConversionCounts counts;
  // The compiler core over the converted source (ok, or the limit that
  // stops it).
  CompileStatus compiled;
  std::string library_failure;  // as Utf8ToHelpSource::library_failure
};

// Converts the text with --translit and kTrialReplacement for what no
// table converts, and compiles the result. 0, or the error code of a
// failing read.
int TryConversion(SourceBytes& text, ConversionTrial* trial);

}  // namespace qh

#endif  // QH_EDITING_CONVERSION_TRIAL_H_
