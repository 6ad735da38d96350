// Test support: chapters that carry only their names, for the rules that
// look at names alone (lookup, links).
#ifndef QH_READING_CHAPTERS_FOR_TEST_H_
#define QH_READING_CHAPTERS_FOR_TEST_H_

#include <string>
#include <vector>

#include "qhelp/help_file.h"

namespace qh {

inline std::vector<Chapter> ChaptersNamed(const std::vector<std::string>& names) {
  std::vector<Chapter> chapters;
  for (size_t k = 1; k <= names.size(); ++k) {
    Chapter c;
    c.number = k;
    c.name = names[k - 1];
    chapters.push_back(c);
  }
  return chapters;
}

}  // namespace qh

#endif  // QH_READING_CHAPTERS_FOR_TEST_H_
