// Joint chance constraints: sets of core rows of one sense that must hold together with a
// given probability. Every row of a set is checked before any is marked, so a refused set
// leaves the record as it was.
#include <vector>

#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

constexpr int kNoChanceSet = -99;

int core_row_count(const StocData *sd) {
  return sd->owner_model ? sd->owner_model->num_rows : sd->structure.row_count;
}

int check_chance_set(const StocData *sd, int sense, int row_count, const int *rows,
                     double probability) {
  if (!rows) return ZKERR_NULL_POINTER;
  if (sense != 'G' && sense != 'L') return ZKERR_BAD_CONSTRAINT_TYPE;
  if (!(probability >= 0 && probability <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  const int core_rows = core_row_count(sd);
  if (row_count < 0 || row_count > core_rows) return ZKERR_PARAMETER_OUT_OF_RANGE;
  for (int k = 0; k < row_count; ++k)
    if (rows[k] < 0 || rows[k] >= core_rows) return ZKERR_ROW_INDEX_OUT_OF_RANGE;
  // A row already in a set, or listed twice in this one.
  std::vector<char> listed(static_cast<size_t>(core_rows), 0);
  for (int k = 0; k < row_count; ++k) {
    const int row = rows[k];
    const bool marked = !sd->row_chance_set.empty() && sd->row_chance_set[row] != kNoChanceSet;
    if (marked || listed[row]) return ZKERR_STOC_ROW_IN_OTHER_CHANCE;
    listed[row] = 1;
  }
  return 0;
}

}  // namespace

int spex_add_chance_set(StocData *sd, int sense, int row_count, const int *rows,
                        double probability) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  const int rc = check_chance_set(sd, sense, row_count, rows, probability);
  if (rc != 0) {
    spex_log(sd, 1, "\nFailed to add chance-constraint data...\n");
    return rc;
  }
  if (sd->row_chance_set.empty())
    sd->row_chance_set.assign(static_cast<size_t>(core_row_count(sd)), kNoChanceSet);
  ChanceSet set;
  set.sense = sense;
  set.probability = probability;
  set.index = static_cast<int>(sd->chance_sets.size());
  for (int k = 0; k < row_count; ++k) {
    sd->row_chance_set[rows[k]] = set.index;
    set.rows.push_back(rows[k]);
    set.serials.push_back(sd->chance_row_count++);
  }
  sd->chance_sets.push_back(std::move(set));
  return 0;
}

int spex_add_chance_set_rec(StocData *sd, const ChanceSet *set) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  if (!set) return ZKERR_NULL_POINTER;
  const int no_rows = 0;
  const int *rows = set->rows.empty() ? &no_rows : set->rows.data();
  return spex_add_chance_set(sd, set->sense, static_cast<int>(set->rows.size()), rows,
                             set->probability);
}
