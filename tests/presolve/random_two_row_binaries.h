// Random small MIPs whose column 0 is a binary of two rows, for the tests of the dual fixing
// pass's rule for a binary of two rows.
#ifndef TESTS_PRESOLVE_RANDOM_TWO_ROW_BINARIES_H
#define TESTS_PRESOLVE_RANDOM_TWO_ROW_BINARIES_H

#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"

// Five binaries in two or three cover rows of two or three random literals, written either way
// round, and one more row of random signs and sense; costs mostly positive.
inline DenseLp random_cover_rows(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-2, 2), cost(-2, 4);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < 5; ++j) lp.costs.push_back(lp.sense * cost(gen));
  const int covers = 2 + static_cast<int>(gen() % 2);
  for (int r = 0; r < covers; ++r) {
    std::vector<double> row(5, 0.0);
    double rhs = 1;
    const int size = 2 + static_cast<int>(gen() % 2);
    // Column 0 lies in the first two rows, the others at random.
    for (int t = 0; t < size; ++t) {
      const int j = t == 0 && r < 2 ? 0 : 1 + static_cast<int>(gen() % 4);
      if (row[j] != 0) continue;
      row[j] = gen() % 4 ? 1 : -1;
      if (row[j] < 0) rhs -= 1;
    }
    const bool mirrored = gen() % 2;
    if (mirrored)
      for (double &v : row) v = -v;
    lp.a.push_back(row);
    lp.types += mirrored ? 'L' : 'G';
    lp.rhs.push_back(mirrored ? -rhs : rhs);
  }
  std::vector<double> other(5, 0.0);
  for (int j = 1; j < 5; ++j) other[j] = coef(gen);
  lp.a.push_back(other);
  lp.types += gen() % 2 ? 'L' : 'G';
  lp.rhs.push_back(coef(gen));
  lp.lower.assign(5, 0);
  lp.upper.assign(5, 1);
  lp.var_types = "BBBBB";
  return lp;
}

// Six columns: binaries 0 to 4 and a continuous column 5 in [0, 2]. Column 0 lies in the first
// two rows, each a cover row, a packing row, a variable-bound row (x against one binary of
// weight 2 to 4) or a row of random weights with the continuous column, written either way
// round; a third row over the other columns adds locks. Costs mostly positive.
inline DenseLp random_two_row_binaries(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-2, 2), cost(-2, 4), weight(2, 4);
  const auto other = [&gen]() { return 1 + static_cast<int>(gen() % 4); };
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < 6; ++j) lp.costs.push_back(lp.sense * cost(gen));
  for (int r = 0; r < 2; ++r) {
    std::vector<double> row(6, 0.0);
    double rhs = 1;
    char type = 'G';
    switch (gen() % 4) {
      case 0:  // literals summing to at least 1 (cover) or at most 1 (packing)
      case 1:
        if (gen() % 2) type = 'L';
        row[0] = 1;
        for (int t = 0; t < 2; ++t) row[other()] = 1;
        for (double &v : row) {
          if (v == 0 || gen() % 4) continue;
          v = -1;  // the complement literal 1 - x_j
          rhs -= 1;
        }
        break;
      case 2:  // variable-bound row: x <= f or 1 - x <= f, f of weight 2 to 4
        row[0] = gen() % 2 ? -1 : 1;
        row[other()] = weight(gen);
        rhs = row[0] > 0 ? 1 : 0;
        break;
      default:  // random weights with the continuous column
        row[0] = coef(gen);
        if (row[0] == 0) row[0] = 1;
        row[other()] = coef(gen);
        row[5] = coef(gen);
        rhs = coef(gen);
        if (gen() % 2) type = 'L';
        break;
    }
    if (gen() % 2) {  // written the other way round
      for (double &v : row) v = -v;
      rhs = -rhs;
      type = type == 'G' ? 'L' : 'G';
    }
    lp.a.push_back(row);
    lp.types += type;
    lp.rhs.push_back(rhs);
  }
  std::vector<double> locks(6, 0.0);
  for (int j = 1; j < 6; ++j) locks[j] = gen() % 2 ? coef(gen) : 0;
  lp.a.push_back(locks);
  lp.types += gen() % 2 ? 'L' : 'G';
  lp.rhs.push_back(coef(gen));
  lp.lower.assign(6, 0);
  lp.upper = {1, 1, 1, 1, 1, 2};
  lp.var_types = "BBBBBC";
  return lp;
}

#endif
