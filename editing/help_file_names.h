// The names of the files that help sources and compiled help files are
// written to by qhelp's commands.
#ifndef QH_EDITING_HELP_FILE_NAMES_H_
#define QH_EDITING_HELP_FILE_NAMES_H_

#include <string>

namespace qh {

// The name with its extension (from the last full stop of the name part
// on; none when that stop starts the name) replaced by extension.
std::string ReplaceExtension(const std::string& name, const std::string& extension);

// The compiled file that build writes for a source: its whole name with
// the extension replaced by ".HLX".
std::string DefaultCompiledName(const std::string& source);

}  // namespace qh

#endif  // QH_EDITING_HELP_FILE_NAMES_H_
