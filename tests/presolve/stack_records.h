// Reads a PresolveStack back as its sequence of records, for the tests of the passes: each
// record's length follows from the counts stored beside its kind, so a walk from the top that
// ends exactly at the bottom of both sides shows the records are whole.
#ifndef TESTS_PRESOLVE_STACK_RECORDS_H
#define TESTS_PRESOLVE_STACK_RECORDS_H

#include <gtest/gtest.h>

#include <vector>

#include "presolve/presolve_stack.h"

struct StackRecord {
  int kind;
  std::vector<int32_t> ints;
  std::vector<double> doubles;
};

// Walks the stack down from the top: `sizes(v, it, kind, ni, nd)` sets the int and double
// counts of the record whose kind stands at v[it - 1], or returns false for a kind it does not
// know. The records come back in push order; a failure is added when the walk does not end at
// the bottom.
template <class Sizes>
std::vector<StackRecord> walk_records(const PresolveStack &s, const char *vocabulary, Sizes sizes) {
  std::vector<StackRecord> out;
  int it = s.int_top, dt = s.double_top;
  const int32_t *v = s.int_items;
  while (it > 0) {
    const int kind = v[it - 1];
    int ni = 0, nd = 0;
    if (!sizes(v, it, kind, ni, nd)) {
      ADD_FAILURE() << "unknown " << vocabulary << "record kind " << kind << " at " << it;
      return out;
    }
    if (ni > it || nd > dt) {
      ADD_FAILURE() << "record of kind " << kind << " runs past the bottom";
      return out;
    }
    out.insert(
        out.begin(),
        StackRecord{kind, {v + it - ni, v + it}, {s.double_items + dt - nd, s.double_items + dt}});
    it -= ni;
    dt -= nd;
  }
  EXPECT_EQ(dt, 0) << "doubles left below the last record";
  return out;
}

inline std::vector<StackRecord> stack_records(const PresolveStack &s) {
  return walk_records(s, "", [](const int32_t *v, int it, int kind, int &ni, int &nd) {
    switch (kind) {
      case kRecRowRemoved:
        ni = 2;
        return true;
      case kRecColumnAtValue: {
        const int k = v[it - 4] < 0 ? ~v[it - 4] : v[it - 4];
        ni = k + 6, nd = k + 4;
        return true;
      }
      case kRecElimination: {
        const int a = v[it - 6], n = v[it - 5], m = v[it - 3];
        ni = a + n + 5, nd = a + n + 3;
        if (m >= 0) ni += v[it - 7], nd += v[it - 7] + 2;
        return true;
      }
      case kRecParallelColumn:
        ni = 3, nd = 6;
        return true;
      case kRecForcingRow: {
        const int a = v[it - 4], second = v[it - 3];
        const int c = second >= 0 ? v[it - 5] : 0;
        ni = a + 4 + (second >= 0 ? c + 1 : 0), nd = a + c;
        return true;
      }
      case kRecSlackAdded:
        ni = 4;
        return true;
      case kRecSlackRemoved:
        ni = 4, nd = 2;
        return true;
      case kRecRowCombination:
        ni = v[it - 5] + 5, nd = 1;
        return true;
      case kRecQuadraticElimination:
        ni = v[it - 6] + v[it - 5] + 5, nd = v[it - 6] + v[it - 5] + 4;
        return true;
      default:
        return false;
    }
  });
}

inline std::vector<int> record_kinds(const PresolveStack &s) {
  std::vector<int> kinds;
  for (const StackRecord &r : stack_records(s)) kinds.push_back(r.kind);
  return kinds;
}

// The records of a stack of the MIP vocabulary (the kinds the shared layer pushes), in push order.
inline std::vector<StackRecord> mip_stack_records(const PresolveStack &s) {
  return walk_records(s, "MIP ", [](const int32_t *v, int it, int kind, int &ni, int &nd) {
    switch (kind) {
      case 3:
      case 9:
        ni = 2, nd = 1;
        return true;
      case 4:
        ni = 3;
        return true;
      case 5:
        ni = nd = v[it - 4] + 4;
        return true;
      case 10:
        ni = 2, nd = 2;
        return true;
      default:
        return false;
    }
  });
}

#endif
