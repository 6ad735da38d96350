/*
 * Lists the regular files directly in the test data's corpus folder, then those in the folder that
 * QH_CORPUS_DIR names, when it is set and not empty.
 */
#include "tests/corpus_files.h"

#include <algorithm>
#include <cstdlib>

namespace qh::test {
namespace {

void AddFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>* files) {
  std::vector<std::filesystem::path> here;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) here.push_back(entry.path());
  // A directory iterator promises no order; sorting each folder by itself keeps the list stable
  // and the first folder's files in front.
  std::sort(here.begin(), here.end());
  files->insert(files->end(), here.begin(), here.end());
}

}  // namespace

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  AddFolder(std::filesystem::path(QH_TESTDATA_DIR) / "corpus", &files);
  const char* more = std::getenv("QH_CORPUS_DIR");
  if (more != nullptr && *more != 0) AddFolder(more, &files);
  return files;
}

}  // namespace qh::test
