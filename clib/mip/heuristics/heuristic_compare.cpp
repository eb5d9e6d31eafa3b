/*
 * Orders records for qsort by passing the keys of both records to one three-way helper; the
 * descending orders come from swapping its operands, not from negating values.
 */
#include "mip/heuristics/heuristic_compare.h"

#include <cmath>
#include <cstring>

namespace {

template <typename T>
int ascending(T x, T y) {
  // Comparing avoids subtraction, where distant int32_t keys could overflow and a float difference
  // of 0.25 would become 0 when returned as int.
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}

}  // namespace

int bnbheu_compare_second_int(const void *a, const void *b) {
  return ascending(static_cast<const HeuIntKeyRecord *>(a)->key,
                   static_cast<const HeuIntKeyRecord *>(b)->key);
}

int bnbheu_compare_abs_value_desc(const void *a, const void *b) {
  return ascending(std::fabs(static_cast<const HeuValueRecord *>(b)->value),
                   std::fabs(static_cast<const HeuValueRecord *>(a)->value));
}

int bnbheu_compare_value_asc(const void *a, const void *b) {
  return ascending(static_cast<const HeuValueRecord *>(a)->value,
                   static_cast<const HeuValueRecord *>(b)->value);
}

int bnbheu_compare_first_int_desc(const void *a, const void *b) {
  // The records differ in type; only their leading key is read.
  int32_t ka = 0, kb = 0;
  std::memcpy(&ka, a, sizeof ka);
  std::memcpy(&kb, b, sizeof kb);
  return ascending(kb, ka);
}

int bnbheu_compare_value_desc_then_second(const void *a, const void *b) {
  const auto *p = static_cast<const HeuValuePairRecord *>(a);
  const auto *q = static_cast<const HeuValuePairRecord *>(b);
  // Swapped operands put the larger value first: for 5 against 3 the call is ascending(3, 5), so
  // -1 and p leads.
  const int c = ascending(q->value, p->value);
  return c ? c : ascending(p->second, q->second);
}
