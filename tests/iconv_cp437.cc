/*
 * Converts one byte through iconv with a descriptor opened and closed in each call; the length of
 * the result is how far iconv moved outp.
 */
#include "tests/iconv_cp437.h"

#include <iconv.h>

namespace qh::test {

std::optional<std::string> IconvCp437(uint8_t byte) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  // iconv_open reports failure as -1, not as null.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* inp = in;
  char* outp = out;
  size_t inleft = 1, outleft = sizeof out;
  const bool converted = iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!converted) return std::nullopt;
  return std::string(out, static_cast<size_t>(outp - out));
}

}  // namespace qh::test
