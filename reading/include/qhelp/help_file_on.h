// Opening a compiled help file through a given Platform instead of the
// system's own, so that a program that routes all its I/O through one (and
// its tests, through the fault double) reads help files the same way.
#ifndef QHELP_HELP_FILE_ON_H_
#define QHELP_HELP_FILE_ON_H_

#include <memory>
#include <string>

#include "platform/platform.h"
#include "qhelp/help_file.h"

namespace qh {

// As HelpFile::Open, every read going through os, which must outlive the
// HelpFile.
std::unique_ptr<HelpFile> OpenHelpFileOn(Platform& os, const std::string& path,
                                         OpenError* error);

// The handle through which a HelpFile opened so reads its file: a program
// tells with it whether an output would lie over its input.
Handle HandleOf(const HelpFile& file);

}  // namespace qh

#endif  // QHELP_HELP_FILE_ON_H_
