// The real text files that the corpus tests read.
#ifndef QH_TESTS_CORPUS_FILES_H_
#define QH_TESTS_CORPUS_FILES_H_

#include <filesystem>
#include <vector>

namespace qh::test {

// Every file of testdata/corpus and, when the environment variable
// QH_CORPUS_DIR names a folder, every file of that folder, in order of
// name. Never empty: the repository's own files are always there.
std::vector<std::filesystem::path> CorpusFiles();

}  // namespace qh::test

#endif  // QH_TESTS_CORPUS_FILES_H_
