// The browser's key help: a compiled help file that the build makes with
// qbuild from key_help.txt, built into the program.
#ifndef QH_BROWSER_KEY_HELP_H_
#define QH_BROWSER_KEY_HELP_H_

#include <string_view>

namespace qh {

// The bytes of the compiled key help.
std::string_view KeyHelpFile();

}  // namespace qh

#endif  // QH_BROWSER_KEY_HELP_H_
