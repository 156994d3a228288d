#ifndef XML2GDT_FUZZ_FUZZ_CHECK_H_
#define XML2GDT_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// Stops the fuzzer on a broken invariant: abort() is reported as a crash and
// the input is saved as an artifact.
#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

#endif  // XML2GDT_FUZZ_FUZZ_CHECK_H_
