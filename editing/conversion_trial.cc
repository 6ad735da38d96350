/*
 * Chains converter, line reader and compiler core so that compiling pulls the text through the
 * conversion, and keeps only the counts and the final status.
 */
#include "editing/conversion_trial.h"

#include "editing/text_conversion.h"

namespace qh {
namespace {

// The trial wants the counts, not the messages.
class Unreported : public ConversionReport {
 public:
  void Error(uint64_t, uint64_t, const std::string&) override {}
  void Warning(uint64_t, uint64_t, const std::string&) override {}
};

}  // namespace

int TryConversion(SourceBytes& text, ConversionTrial* trial) {
  ConversionOptions options;
  options.translit = true;
  options.replacement = kTrialReplacement;
  Unreported unreported;
  Utf8ToHelpSource converter(options, unreported);
  ConvertedBytes converted(text, converter);
  CountingOutput counted;
  HelpCompiler compiler(counted);
  SourceLineReader lines(converted, kMaxLine);
  trial->compiled = CompileSource(lines, compiler);
  // Read after CompileSource, since the converter counts while the compiler draws lines.
  trial->counts = converter.counts();
  trial->library_failure = converter.library_failure();
  // A limit of the compiler is a finding in trial->compiled, not an error code.
  return trial->compiled.stop == CompileStop::kReadFailed ? trial->compiled.code : 0;
}

}  // namespace qh
