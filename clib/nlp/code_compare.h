// Whether two code ranges are the same expression. For now this compares the words: two
// expressions that differ only in the order of commutative operands, or that push equal numbers
// from different table entries, count as different, which only misses a rewrite.
#ifndef NLP_CODE_COMPARE_H
#define NLP_CODE_COMPARE_H

#include <cstdint>

// 1 when the words [begin_a, end_a) of `a` equal the words [begin_b, end_b) of `b`, else 0.
int convexr_same_code(const int32_t *a, int32_t begin_a, int32_t end_a, const int32_t *b,
                      int32_t begin_b, int32_t end_b);

#endif
