// The values of the held solution as reports and data exchange read them: primal values and
// reduced costs of variables, slacks and dual prices of rows with the engine's sign rules and
// its report zero tolerance, the engine status code of the last solve, and the rows of one row
// family gathered with their values and ranges.
//
// The solve (the engine's solver interface) fills what is read here: per variable VARPRIMAL
// and VARREDCOST, per row ROWSLACK and ROWDUAL (either block may be absent), the range tables
// VRNGLOBLK/VRNGUPBLK (by generated column) and RRNGLOBLK/RRNGUPBLK (by row), SOLINDIC (above
// 0: dual values exist; 2: range values too), SLACKSIGN, SOLVSTAT, OBJROW, and per row its
// generated-row number (GENROWNOBLK) with the threshold RNGTHRESH at or below which a row was
// substituted out of the generated model. The report zero tolerance is the working value of
// the CUTOFF parameter.
#ifndef ENGINE_IO_SOLUTION_VALUES_H
#define ENGINE_IO_SOLUTION_VALUES_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The value that stands for an unbounded range.
inline constexpr double kRangeInfinity = 1e30;

// Statuses of ROWLIST.
enum RowListStatus : int32_t {
  kRowListDone = 0,
  kRowListNoFamily = 1,     // the number names no row family
  kRowListNoMemory = 2,     // the blocks could not grow
  kRowListTooManyIdx = 3,   // the family's rows have more than 32 indices
  kRowListSubstituted = 4,  // done, but some row is not in the generated model (ranges 0)
};
inline constexpr int32_t kRowListMaxIndices = 32;

// Sets *value to 0 when its magnitude is not above the report zero tolerance.
void ZEROTINY(const TPOTYPE *tpo, double *value);

// Primal value and reduced cost of variable j; flags bit 0 applies ZEROTINY to both.
void GETVSOL(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *j, double *primal,
             double *reduced_cost, const int32_t *flags);

// Slack and dual price of row i; flags bit 0 applies ZEROTINY to both. The slack is 0 without a
// slack block. While SLACKSIGN is set, a row of sense code 0 reports minus the slack's
// magnitude and a row of sense code -1 its slack negated. The dual price is 0 unless dual
// values and a dual block exist.
void GETRSOL(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *i, double *slack,
             double *dual, const int32_t *flags);

// The allowable increase (`upper` true) or decrease of variable j's objective coefficient or of
// row i's right-hand side, tiny values zeroed, from the generated model's range data. False when
// there is no range data for it (none made, or the variable or row is not in the generated
// model).
bool GETRANGE(const WORKAREA *work, const TPOTYPE *tpo, bool variable, bool upper, int32_t ref,
              double *value);

// The engine status code (0 to 9) of the solver library's model status in SOLVSTAT: 1 -> 0,
// 3 -> 1, 4 -> 2, 5 -> 4, 6 -> 5, 8 -> 6, 9 -> 7, 10 -> 8, 11 -> 9, any other -> 3.
void GETSTAT(const TPOTYPE *tpo, int32_t *code);

// Gathers every model row of row family *k, in row order, into five parallel blocks: the row
// numbers (32-bit), slacks and dual prices (GETRSOL, tiny values zeroed), lower and upper
// ranges (doubles; 0 for a substituted row or without dual values, 1e30 for the objective row,
// else the row's range values as GETRANGE reads them: the allowable increase in the lower block,
// the allowable decrease in the upper block, the order of the range store). *capacity is the blocks' common capacity; they grow to
// 2 * capacity + 64 as needed and are shrunk to *count at the end. Status: RowListStatus. The
// blocks belong to the caller, who releases them on every status.
void ROWLIST(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *row_blk, int32_t *slack_blk,
             int32_t *dual_blk, int32_t *lower_blk, int32_t *upper_blk, int32_t *count,
             int32_t *capacity, int32_t *status);

// The five blocks of one ROWLIST call, released when the record goes out of scope.
struct RowList {
  TPOTYPE *tpo;
  int32_t rows = 0;
  int32_t slacks = 0;
  int32_t duals = 0;
  int32_t lower = 0;
  int32_t upper = 0;
  int32_t count = 0;
  int32_t capacity = 0;

  explicit RowList(TPOTYPE *state) : tpo(state) {}
  RowList(const RowList &) = delete;
  RowList &operator=(const RowList &) = delete;
  ~RowList() { release(); }
  // Gathers (appends to nothing: count starts at 0) the rows of family k; the ROWLIST status.
  int32_t gather(WORKAREA *work, int32_t k);
  void release();
};

#endif
