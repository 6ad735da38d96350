/*
 * Offers OpenHelpFile, declared in an internal header, to callers with their own Platform.
 */
#include "qhelp/help_file_on.h"

#include "reading/help_file_impl.h"

namespace qh {

std::unique_ptr<HelpFile> OpenHelpFileOn(Platform& os, const std::string& path,
                                         OpenError* error) {
  return OpenHelpFile(os, path, error);
}

}  // namespace qh
