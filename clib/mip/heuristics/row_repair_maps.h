// The row-indexed maps that the rounding heuristics prepare before their passes: for each row the
// single column that can absorb a change of the row. Entries are 0 when no column was chosen, else
// 1 + the column; the cone-row map stores ~column (that is, -(1 + column)) for a column whose
// coefficient in the row is not positive.
#ifndef MIP_ROW_REPAIR_MAPS_H
#define MIP_ROW_REPAIR_MAPS_H

#include <vector>

struct MipBnbContext;

// The doubles of the driver's double work area that a repair-column map of m rows takes: the
// driver keeps this size in its work-size checks; the map itself is a buffer of m ints.
constexpr int bnbround_repair_map_doubles(int m) {
  return (m + 1) / 2;
}

// For each row of `repair_rows` (the rows that one column can repair alone, `repair_row_count` of
// them) the column of the row that can move furthest at `point` (its room times |coefficient|)
// in a direction that breaks none of its other rows; an exact tie goes to the smaller |cost|.
// `map` (one int per row) is cleared first; nothing at all happens without repair rows.
void bnbround_pick_row_repair_columns(const MipBnbContext *ctx, const int *repair_rows,
                                      int repair_row_count, const double *point, int *map);

// Lists in `rows` the rows the repair-column map may give a column: those the map does not skip
// by their sense or flags with a column that may take up a change of the row alone by its class
// (an inequality) or by its rows free in a direction (an equality), whatever the point. Reads the
// column classes, which must be set.
void bnbround_list_repair_rows(const MipBnbContext *ctx, std::vector<int> *rows);

// Fills work.cone_row_map: for each row the continuous cone member (not a cone head) with a
// single entry, in that row, of the largest |x| that may move there without breaking it. Returns
// the number of such columns; 0 (and the map untouched) without cone columns, or when the map
// cannot be allocated.
int bnbround_map_cone_rows(MipBnbContext *ctx, const double *point);

#endif
