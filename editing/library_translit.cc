#include "editing/library_translit.h"

#include <cerrno>
#include <cstring>

#include "support/utf8.h"

namespace qh {
namespace {

const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

// The locale whose transliteration tables are used: the same for every
// user, and one whose tables know the signs of mathematics and typography.
constexpr char kLocale[] = "C.UTF-8";

std::string SystemError(const char* call, int code) {
  return std::string(call) + ": " + std::strerror(code);
}

}  // namespace

LibraryTranslit::~LibraryTranslit() {
  if (iconv_ != kNotOpen) iconv_close(iconv_);
  if (locale_ != nullptr) freelocale(locale_);
}

bool LibraryTranslit::Open(std::string* failure) {
  if (!tried_) {
    tried_ = true;
    locale_ = newlocale(LC_ALL_MASK, kLocale, nullptr);
    if (locale_ == nullptr) {
      open_failure_ = SystemError("newlocale C.UTF-8", errno);
    } else {
      iconv_ = iconv_open("CP437//TRANSLIT", "UTF-8");
      if (iconv_ == kNotOpen) open_failure_ = SystemError("iconv_open CP437//TRANSLIT", errno);
    }
  }
  *failure = open_failure_;
  return open_failure_.empty();
}

LibraryTranslit::Result LibraryTranslit::Transliterate(char32_t c, std::string* cp437,
                                                       std::string* failure) {
  if (auto it = answers_.find(c); it != answers_.end()) {
    *cp437 = it->second.text;
    return it->second.result;
  }
  const Result result = Ask(c, cp437, failure);
  // A failure is not kept: its text is the caller's.
  if (result != Result::kFailed) answers_[c] = {result, *cp437};
  return result;
}

LibraryTranslit::Result LibraryTranslit::Ask(char32_t c, std::string* cp437,
                                             std::string* failure) {
  cp437->clear();
  if (!Open(failure)) return Result::kFailed;
  char in[4];
  size_t in_left = EncodeUtf8(c, in);
  char* in_at = in;
  char out[64];
  char* out_at = out;
  size_t out_left = sizeof out;
  // The tables are the calling thread's locale's: C.UTF-8 for this call.
  const locale_t before = uselocale(locale_);
  const size_t done = iconv(iconv_, &in_at, &in_left, &out_at, &out_left);
  const int error = errno;
  iconv(iconv_, nullptr, nullptr, nullptr, nullptr);  // the next call starts afresh
  uselocale(before);
  if (done == static_cast<size_t>(-1)) {
    if (error == EILSEQ) return Result::kNone;
    // No transliteration of one character fills 64 bytes, and one whole
    // character is never an incomplete sequence: the library is at fault.
    *failure = SystemError("iconv", error);
    return Result::kFailed;
  }
  cp437->assign(out, static_cast<size_t>(out_at - out));
  // glibc writes "?" for a character its tables do not know.
  if (*cp437 == "?") return Result::kNone;
  for (char byte : *cp437) {
    const auto b = static_cast<uint8_t>(byte);
    if (b < 0x20 || b == 0x7F) return Result::kNone;  // no control byte in a help text
  }
  return Result::kWritten;
}

}  // namespace qh
