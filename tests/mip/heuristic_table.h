// The heuristics' registration table with one member's run replaced, for a test that points the
// search at it (HeuristicsSeam::members) to count or stand in for that member.
#ifndef TESTS_MIP_HEURISTIC_TABLE_H
#define TESTS_MIP_HEURISTIC_TABLE_H

#include <algorithm>

#include "mip/heuristics/heuristic_family.h"

struct HeuristicTable {
  HeuristicTable(HeuristicId id, int (*run)(const MipView &view, HeuristicCall &call)) {
    std::copy(heuristic_members(), heuristic_members() + kHeuristicCount, entries);
    entries[static_cast<int>(id)].run = run;
  }
  HeuristicEntry entries[kHeuristicCount];
};

#endif
