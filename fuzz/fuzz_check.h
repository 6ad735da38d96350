// The check of a fuzz target: a broken rule is a crash, which libFuzzer
// and the replay main both report with the input that caused it.
#ifndef QH_FUZZ_FUZZ_CHECK_H_
#define QH_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                  \
  do {                                                                    \
    if (!(cond)) {                                                        \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #cond);                                                \
      std::abort();                                                       \
    }                                                                     \
  } while (0)

#endif  // QH_FUZZ_FUZZ_CHECK_H_
