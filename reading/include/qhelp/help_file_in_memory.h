// Opening a compiled help file that is already in memory: one built into a
// program (the browser's key help is one), or bytes from anywhere else.
#ifndef QHELP_HELP_FILE_IN_MEMORY_H_
#define QHELP_HELP_FILE_IN_MEMORY_H_

#include <memory>
#include <string>

#include "qhelp/help_file.h"

namespace qh {

// As HelpFile::Open, over a copy of bytes instead of a file on disk.
// nullptr with *error set when the bytes hold no readable index.
std::unique_ptr<HelpFile> OpenHelpFileInMemory(std::string bytes, OpenError* error);

}  // namespace qh

#endif  // QHELP_HELP_FILE_IN_MEMORY_H_
