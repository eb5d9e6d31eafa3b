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

// The repair-column map of one rounding call, each row's entry picked when the row is first
// read: the passes read it for the few rows their repairs meet, and a pick walks the whole row.
// `entries` holds one int per row: an entry as above, or kRepairColumnUnpicked until the row's
// first read. Entries already set, and every entry of a map without a point, are read as they are.
constexpr int kRepairColumnUnpicked = -1;
struct RepairColumnMap {
  const MipBnbContext *ctx = nullptr;
  const double *point = nullptr;  // the point of the picks, unchanged while the map is read
  int *entries = nullptr;
};

// Sets up `map` over `area` (one int per row) for the rows of `repair_rows` at `point`: the
// other rows' entries are 0, the repair rows' are picked on their first read.
void bnbround_begin_repair_map(const MipBnbContext *ctx, const int *repair_rows,
                               int repair_row_count, const double *point, int *area,
                               RepairColumnMap *map);

// Row i's entry of the map (0 without a map), picked now on the row's first read.
int bnbround_repair_map_entry(const RepairColumnMap *map, int i);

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
