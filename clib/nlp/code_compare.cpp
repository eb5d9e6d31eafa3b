// Comparison of code ranges (see code_compare.h).
#include "nlp/code_compare.h"

#include <algorithm>

int convexr_same_code(const int32_t *a, int32_t begin_a, int32_t end_a, const int32_t *b,
                      int32_t begin_b, int32_t end_b) {
  return end_a - begin_a == end_b - begin_b && std::equal(a + begin_a, a + end_a, b + begin_b);
}
