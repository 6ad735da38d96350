// The C library's transliteration into code page 437 (iconv's //TRANSLIT,
// under the locale C.UTF-8, so that the result does not depend on the
// user's locale): what --translit writes for a character that its own
// table (editing/translit.h) lacks, such as U+27E8 MATHEMATICAL LEFT ANGLE
// BRACKET as "<". glibc's tables prefer a character that code page 437 has
// (U+2264 as its own ≤), and write a letter of another script in Latin
// letters only where the locale says how.
#ifndef QH_EDITING_LIBRARY_TRANSLIT_H_
#define QH_EDITING_LIBRARY_TRANSLIT_H_

#include <iconv.h>
#include <locale.h>

#include <string>
#include <unordered_map>

namespace qh {

class LibraryTranslit {
 public:
  LibraryTranslit() = default;
  ~LibraryTranslit();
  LibraryTranslit(const LibraryTranslit&) = delete;
  LibraryTranslit& operator=(const LibraryTranslit&) = delete;

  enum class Result {
    kWritten,  // *cp437 holds the text (code page 437 bytes, none a control
               // byte; "" drops the character)
    kNone,     // the library knows no transliteration of c
    kFailed,   // the library failed: *failure says how
  };
  // The code page 437 text for c, a character outside ASCII. The library
  // is opened at the first call; a failure to open it is kFailed for every
  // call after it too. Answers are kept, so each character is asked once.
  Result Transliterate(char32_t c, std::string* cp437, std::string* failure);

 private:
  Result Ask(char32_t c, std::string* cp437, std::string* failure);
  bool Open(std::string* failure);

  bool tried_ = false;  // to open the library
  iconv_t iconv_ = reinterpret_cast<iconv_t>(-1);
  locale_t locale_ = nullptr;
  std::string open_failure_;
  struct Answer {
    Result result;
    std::string text;
  };
  std::unordered_map<char32_t, Answer> answers_;
};

}  // namespace qh

#endif  // QH_EDITING_LIBRARY_TRANSLIT_H_
