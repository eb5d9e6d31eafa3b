// qsort comparators of the primal heuristics' candidate records. Each returns -1, 0 or 1; float
// values compare with plain < and >, so a value that is not a number compares equal to any other.
#ifndef MIP_HEURISTIC_COMPARE_H
#define MIP_HEURISTIC_COMPARE_H

#include <cstdint>

// An item with an integer key.
struct HeuIntKeyRecord {
  int32_t item;
  int32_t key;
};

// An item with a single-precision value (a score, a move, a reduced cost).
struct HeuValueRecord {
  int32_t item;
  float value;
};

// An item with a value and a second value that breaks ties.
struct HeuValuePairRecord {
  int32_t item;
  float value;
  float second;
};

// HeuIntKeyRecord by ascending key.
int bnbheu_compare_second_int(const void *a, const void *b);
// HeuValueRecord by descending absolute value.
int bnbheu_compare_abs_value_desc(const void *a, const void *b);
// HeuValueRecord by ascending value.
int bnbheu_compare_value_asc(const void *a, const void *b);
// Any record that starts with an int32_t key, by descending key.
int bnbheu_compare_first_int_desc(const void *a, const void *b);
// HeuValuePairRecord by descending value, equal values by ascending second value.
int bnbheu_compare_value_desc_then_second(const void *a, const void *b);

#endif
