// The special-row lists (see special_row_lists.h).
#include "mip/analysis/special_row_lists.h"

#include <cmath>
#include <new>

#include "mipdata/bb_records.h"
#include "zunka.h"

namespace {

constexpr double kZeroRhs = 1e-10;

// The group of row r (1 to 3), 0 for a row in none.
int group_of(const BbLpData &lp, const double *row_rhs, int r) {
  // A row beyond the end of row_class reads as class 0 and so joins no group.
  const int cls = static_cast<size_t>(r) < lp.row_class.size()
                      ? static_cast<unsigned char>(lp.row_class[r])
                      : 0;
  switch (cls) {
    case kRowOddBinaryForcing:
      return 1;
    case kRowBinarySwitch:
    case kRowBinarySwitchTight:
    case kRowBinarySwitchWeak:
      return 2;
    case kRowOneBinaryTight:
      return std::fabs(row_rhs[r]) < kZeroRhs ? 2 : 3;
    case kRowOneBinaryMixed:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

int bnbheu_build_special_row_lists(const BbLpData &lp, const double *row_rhs,
                                   SpecialRowLists *lists) {
  *lists = SpecialRowLists{};
  int count[4] = {0, 0, 0, 0};
  // Slot 0 collects the rows in no group, so the loop needs no test.
  for (int r = 0; r < lp.row_count; ++r) ++count[group_of(lp, row_rhs, r)];
  // Counts of 2, 1 and 3 give 4 + 2 + 3 = 9 entries, with group 2 starting at 4 and group 3 at 6.
  const int size = 2 * count[1] + 2 * count[2] + count[3];
  if (size == 0) return 0;
  try {
    lists->rows.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  lists->num_group1 = count[1];
  lists->num_group2 = count[2];
  lists->num_group3 = count[3];
  lists->group2 = 2 * count[1];
  lists->group3 = lists->group2 + 2 * count[2];
  int next[4] = {0, 0, lists->group2, lists->group3};
  for (int r = 0; r < lp.row_count; ++r) {
    // This second pass must sort every row as the counting pass did, since each group's room was
    // sized from those counts.
    const int g = group_of(lp, row_rhs, r);
    if (g == 0) continue;
    lists->rows[next[g]] = r;
    // A step of 2 passes over the annotation slot, which keeps its 0 from the assign.
    next[g] += g == 3 ? 1 : 2;
  }
  return 0;
}

void bnbheu_free_special_row_lists(SpecialRowLists *lists) {
  // Swapping with an empty temporary gives the storage back, which clear() need not do; the counts
  // and offsets keep their values.
  std::vector<int>().swap(lists->rows);
}
