// MODSTATS, GENSTATS, STATLIST and COEFRANGE (see model_statistics.h).
//
// Everything is read from the engine's copy of the loaded model: rows 1..R (row 1 the objective)
// and columns 1..C, entries column by column with signed rows (negative: nonlinear).
#include "engine/display/model_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/solver_model_copy.h"
#include "engine/generator/stochastic_records.h"
#include "engine/language/text_snapshot.h"
#include "zunka.h"

namespace {

constexpr int32_t kOutOfMemory = 0;
constexpr int32_t kNoModelMessage = 104;
constexpr int32_t kSolverFailedMessage = 191;
// These are message numbers handed to showMessage. They are separate from the kStats statuses that
// GENSTATS returns, which MODSTATS turns into messages.
constexpr int32_t kPoorScalingMessage = 205;
// A column with k constraint entries gives each of its rows the weight min(k - 1, 8).
constexpr int32_t kMaxGubWeight = 8;

// The copy's arrays, read through the block table on every access (nothing here allocates).
// The row and the column that the generator adds to a model without constraints (the last of
// each) are not the user's and are left out.
struct Copy {
  WORKAREA *work;
  const TPOTYPE *tpo;
  // SCLDUMMY is subtracted from rows and columns alike, so each loop bounded by these two counts
  // stops before the added last row and column. The result is held at 0 or above.
  int32_t rows() const { return std::max(copyRows(tpo) - tpo->SCLDUMMY, 0); }
  int32_t columns() const { return std::max(copyColumns(tpo) - tpo->SCLDUMMY, 0); }
  // Entries are numbered from 1, and column j owns entries start(j) to start(j + 1) - 1. One more
  // start than there are columns is therefore read, and the last one marks the end of the last
  // column.
  int32_t start(int32_t j) const { return getBlkInt(work, tpo, tpo->PULLBLK[kPullStarts], j); }
  int32_t row(int32_t e) const { return getBlkInt(work, tpo, tpo->PULLBLK[kPullRows], e); }
  double value(int32_t e) const { return getBlkDbl(work, tpo, tpo->PULLBLK[kPullValues], e); }
  double rhs(int32_t i) const { return getBlkDbl(work, tpo, tpo->PULLBLK[kPullRhs], i); }
  // Positive stands for a "<" row, zero for "=" and negative for ">". In row 1 the sign gives the
  // sense instead: STATLIST prints MIN for a positive type.
  int32_t type(int32_t i) const { return getBlkInt(work, tpo, tpo->PULLBLK[kPullRowTypes], i); }
  int32_t rowFlag(int32_t i) const { return getBlkInt(work, tpo, tpo->PULLBLK[kPullRowNl], i); }
};

// Keeps the first strictly smallest and strictly largest magnitude met.
void consider(CoefficientRange &range, double magnitude, int32_t row, int32_t column) {
  // Zeros are dropped here, so callers need not filter right-hand sides. The caller must set
  // range.smallest to a large value first (BIGNUM in this code), because nothing positive could
  // fall below its default of 0. The two tests below are independent: the first magnitude met
  // normally becomes both the largest and the smallest.
  if (magnitude <= 0.0) return;
  if (magnitude > range.largest) {
    range.largest = magnitude;
    range.largest_row = row;
    range.largest_column = column;
  }
  if (magnitude < range.smallest) {
    range.smallest = magnitude;
    range.smallest_row = row;
    range.smallest_column = column;
  }
}

// Rows of the copy up to `last_engine_row` stand for engine rows; the objective row, when there
// is none, holds no position of the row order.
int32_t engineRow(const WORKAREA *work, const TPOTYPE *tpo, int32_t row, int32_t last_engine_row,
                  bool has_objective) {
  // The -1 of a range in which nothing was found passes through unchanged.
  if (row < 1) return row;
  const int32_t fixed = tpo->GENOFFSET;
  if (row > last_engine_row) return fixed + row;
  // With GENOFFSET 2 and an objective, copy row 5 is position 7 of the row order. Without an
  // objective copy row 1 takes no position, so the same row is position 6.
  return rowAtPosition(work, tpo, fixed + row - (has_objective ? 0 : 1));
}

// Maps a column of the copy to its engine variable. Columns 0 (a right-hand side) and -1 (nothing
// found) are markers and come back as they are; columns past the NVARS - GENOFFSET ordered ones
// are only shifted by GENOFFSET, without a lookup in the variable order.
int32_t engineVariable(const WORKAREA *work, const TPOTYPE *tpo, int32_t column) {
  if (column < 1) return column;
  const int32_t fixed = tpo->GENOFFSET;
  if (column > tpo->NVARS - fixed) return fixed + column;
  return variableAtPosition(work, tpo, fixed + column);
}

// The counts of the report.
struct Counts {
  int32_t nonlinear_rows = 0;
  bool nonlinear_objective = false;
  int32_t less = 0, equal = 0, greater = 0;
  // Counts stored column entries, objective row included, plus non-zero right-hand sides. The next
  // count takes only non-zero entries in constraint rows, so the two differ by more than the
  // right-hand sides.
  int64_t nonzeros = 0;
  int64_t constraint_nonzeros = 0;
  int64_t unit = 0;
  int32_t nonlinear_columns = 0;
  // Judged by stored entries, so an entry in the objective row counts too.
  int32_t single_columns = 0;
  // The weight that gubBound has to cover: the sum of (k - 1) * min(k - 1, 8) over the columns
  // with k > 1 constraint entries.
  int64_t gub_total = 0;
  CoefficientRange range;
};

// Fills the row-type counts, the nonlinear row counts and the right-hand side part of the nonzeros
// and the range. The loop starts at row 2 because the type of row 1 is a sense, not a relation;
// the objective is handled after it.
void countRows(const Copy &copy, Counts &c) {
  const int32_t r_count = copy.rows();
  for (int32_t i = 2; i <= r_count; ++i) {
    if (copy.rowFlag(i) > 0) ++c.nonlinear_rows;
    const int32_t type = copy.type(i);
    if (type > 0) {
      ++c.less;
    } else if (type == 0) {
      ++c.equal;
    } else {
      ++c.greater;
    }
    const double rhs = copy.rhs(i);
    if (rhs != 0.0) {
      ++c.nonzeros;
      consider(c.range, std::fabs(rhs), i, 0);
    }
  }
  // Starts are one-based, so the end mark less 1 is the number of stored entries: an end mark of
  // 13 means 12 entries. Entries stored with the value 0 are included.
  c.nonzeros += copy.start(copy.columns() + 1) - 1;
  if (r_count >= 1) {
    // The objective's constant counts as a nonzero but is kept out of the magnitude range.
    if (copy.rhs(1) != 0.0) ++c.nonzeros;
    if (copy.rowFlag(1) > 0) {
      ++c.nonlinear_rows;
      c.nonlinear_objective = true;
    }
  }
}

// Collects the column counts and, in a second pass over each column, adds that column's weight to
// its rows in weight_blk. The caller must have zeroed that block, as the weights accumulate over
// the columns.
void countColumns(const Copy &copy, int32_t weight_blk, Counts &c) {
  for (int32_t j = 1; j <= copy.columns(); ++j) {
    const int32_t first = copy.start(j);
    const int32_t end = copy.start(j + 1);
    int32_t k = 0;
    bool nonlinear = false;
    for (int32_t e = first; e < end; ++e) {
      const double value = copy.value(e);
      const int32_t row = copy.row(e);
      // The sign is tested before the value, so a nonlinear entry stored with the value 0 still
      // marks its column as nonlinear.
      if (row < 0) nonlinear = true;
      if (value == 0.0) continue;
      consider(c.range, std::fabs(value), std::abs(row), j);
      // Objective entries take part in the range above but not in k, since only constraint rows
      // can be GUB rows.
      if (std::abs(row) == 1) continue;
      ++k;
      if (std::fabs(value) == 1.0) ++c.unit;
    }
    c.constraint_nonzeros += k;
    if (nonlinear) ++c.nonlinear_columns;
    // True for zero or one stored entry: with first 5 and end 6 the test reads 5 <= 5.
    if (end - 1 <= first) ++c.single_columns;
    // GUB rows may not share a column, so a column with at most one constraint entry rules out no
    // row and carries no weight.
    if (k <= 1) continue;
    const int32_t w = std::min(k - 1, kMaxGubWeight);
    // At most one of the k rows of this column can stay in a GUB set, so k - 1 must go, each worth
    // w. For k = 3 that is w = 2 and 4 more on the total; for k = 12 the cap gives w = 8 and 88
    // more. The product is formed in 64 bits.
    c.gub_total += int64_t{k - 1} * w;
    for (int32_t e = first; e < end; ++e) {
      if (copy.value(e) == 0.0) continue;
      const int32_t row = std::abs(copy.row(e));
      // A non-zero objective entry adds weight to row 1 as well. That does no harm to the bound,
      // because gubBound puts only rows from 2 on its heap.
      putBlkInt(copy.work, copy.tpo, weight_blk, row,
                getBlkInt(copy.work, copy.tpo, weight_blk, row) + w);
    }
  }
}

// The rows 2..R taken off a max-heap of their weights, heaviest first, until they cover the
// weight total: R - 1 less those taken bounds the GUB rows.
int32_t gubBound(const Copy &copy, int32_t weight_blk, int32_t heap_blk, int64_t total) {
  // Example: R = 4 and one column with an entry in each of rows 2 to 4. Each row weighs 2 and the
  // total is 4, so two rows are taken and the bound is 4 - 2 - 1 = 1. Taking the heaviest first
  // uses the fewest rows to reach the total, which is what makes the result an upper bound.
  const int32_t r_count = copy.rows();
  if (r_count <= 1) return r_count - 1;
  // Both blocks are used through plain pointers from here on; no block is requested or released
  // while they are in use.
  auto *heap = reinterpret_cast<int32_t *>(blkBytes(copy.work, copy.tpo, heap_blk));
  const auto *weight = reinterpret_cast<const int32_t *>(blkBytes(copy.work, copy.tpo, weight_blk));
  int32_t size = r_count - 1;
  for (int32_t p = 0; p < size; ++p) heap[p] = p + 2;
  // The heap holds row numbers, which are one-based, while the weight array is indexed from 0.
  const auto lighter = [weight](int32_t a, int32_t b) { return weight[a - 1] < weight[b - 1]; };
  std::make_heap(heap, heap + size, lighter);
  int32_t taken = 0;
  while (total > 0 && size > 0) {
    std::pop_heap(heap, heap + size, lighter);
    // pop_heap moves the heaviest row to the last place of the heap, and the decrement of size
    // then both reads it and drops it.
    total -= weight[heap[--size] - 1];
    ++taken;
  }
  return r_count - taken - 1;
}

std::string magnitudes(const CoefficientRange &range) {
  std::string line = " Smallest and largest elements in abs value=";
  line += ' ';
  appendGeneralField(line, range.smallest, 14, 6);
  line += ' ';
  appendGeneralField(line, range.largest, 14, 6);
  return line;
}

void field(std::string &line, const char *label, int64_t value, int width) {
  line += label;
  appendFixedInteger(line, value, width);
}

// The row-type counts and the objective's sense, the start of a line both forms print.
std::string integerCounts(const TPOTYPE *tpo, int32_t binaries) {
  std::string line;
  field(line, " Integer vars=", tpo->NGENINT, 8);
  field(line, " Binary vars=", binaries, 8);
  return line;
}

std::string rowTypeCounts(const Counts &c, const char *sense) {
  std::string line;
  field(line, " No. < :", c.less, 8);
  field(line, " No. =:", c.equal, 8);
  field(line, " No. > :", c.greater, 8);
  line += ", Obj= ";
  line += sense;
  return line;
}

void printLinear(TPOTYPE *tpo, const Counts &c, int32_t r_count, int32_t c_count, int32_t binaries,
                 bool has_objective, const char *sense, int32_t gubs, double density) {
  const TPOUNIT unit = tpo->OUTUNIT;
  outputBlankLine(tpo, unit);
  std::string line;
  // Copy row 1 exists even when the model has no objective, so it is taken off the count in that
  // case.
  field(line, " Rows=", has_objective ? r_count : r_count - 1, 8);
  field(line, " Vars=", c_count, 8);
  line += "  ( all are linear)";
  outputLine(tpo, unit, line);
  outputLine(tpo, unit, integerCounts(tpo, binaries));
  line.clear();
  field(line, " Nonzeros=", c.nonzeros, 9);
  field(line, " Const nonz=", c.constraint_nonzeros, 9);
  field(line, "(", c.unit, 9);
  line += " are +- 1)";
  line += " Density=";
  appendFixedReal(line, density, 6, 3);
  outputLine(tpo, unit, line);
  outputLine(tpo, unit, magnitudes(c.range));
  line = rowTypeCounts(c, sense);
  field(line, ", GUBs <=", gubs, 8);
  outputLine(tpo, unit, line);
  line.clear();
  field(line, " Single cols=", c.single_columns, 5);
  outputLine(tpo, unit, line);
  outputBlankLine(tpo, unit);
}

void printNonlinear(TPOTYPE *tpo, const Counts &c, int32_t r_count, int32_t c_count,
                    int32_t binaries, const char *sense, double density) {
  const TPOUNIT unit = tpo->OUTUNIT;
  std::string line;
  field(line, " Rows=", r_count, 8);
  field(line, " Vars=", c_count, 8);
  outputLine(tpo, unit, line);
  outputLine(tpo, unit, integerCounts(tpo, binaries));
  line.clear();
  field(line, " Nonl rows=", c.nonlinear_rows, 8);
  field(line, " Nonl vars=", c.nonlinear_columns, 8);
  // The nonlinear row count includes the objective: 4 nonlinear rows with a nonlinear objective
  // give 3 constraints.
  field(line, " Nonl constraints=", c.nonlinear_rows - (c.nonlinear_objective ? 1 : 0), 8);
  outputLine(tpo, unit, line);
  line.clear();
  field(line, " Nonzeros=", c.nonzeros, 9);
  field(line, " Constraint nonz=", c.constraint_nonzeros, 9);
  line += " Density=";
  appendFixedReal(line, density, 5, 3);
  outputLine(tpo, unit, line);
  outputLine(tpo, unit, magnitudes(c.range));
  line = rowTypeCounts(c, sense);
  field(line, " Single cols=", c.single_columns, 5);
  outputLine(tpo, unit, line);
  outputBlankLine(tpo, unit);
}

}  // namespace

// Searches in the copy's own numbering and translates only the four positions found into engine
// numbers at the end. The result is built in a local range, so *range is replaced as a whole or
// not at all.
void COEFRANGE(WORKAREA *work, TPOTYPE *tpo, const int32_t *warning, CoefficientRange *range) {
  const Copy copy{work, tpo};
  const int32_t r_count = copy.rows();
  const int32_t c_count = copy.columns();
  if (r_count < 1 || c_count < 1) return;
  bool maximized = false;
  const bool has_objective = copyHasObjective(work, tpo, &maximized);
  // Rows past the engine's (the generator's extra row) and columns past the engine variables
  // (random variables, the generator's extra column) are left out.
  const int32_t last_engine_row = tpo->NROWS - tpo->GENOFFSET + (has_objective ? 0 : 1);
  const int32_t last_row = std::min(r_count, last_engine_row);
  const int32_t last_column = std::min(c_count, tpo->NGENCOLS - tpo->NRANDOM);
  CoefficientRange found;
  found.smallest = tpo->BIGNUM;
  // The objective's constant in row 1 is skipped, although the objective's coefficients are
  // searched below.
  for (int32_t i = 2; i <= last_row; ++i) consider(found, std::fabs(copy.rhs(i)), i, 0);
  for (int32_t j = 1; j <= last_column; ++j) {
    for (int32_t e = copy.start(j); e < copy.start(j + 1); ++e) {
      const int32_t row = copy.row(e);
      // A row below 1 is a nonlinear entry, whose stored value is not a fixed coefficient of the
      // model.
      if (row < 1 || row > last_row || copy.value(e) == 0.0) continue;
      consider(found, std::fabs(copy.value(e)), row, j);
    }
  }
  found.largest_row = engineRow(work, tpo, found.largest_row, last_engine_row, has_objective);
  found.smallest_row = engineRow(work, tpo, found.smallest_row, last_engine_row, has_objective);
  found.largest_column = engineVariable(work, tpo, found.largest_column);
  found.smallest_column = engineVariable(work, tpo, found.smallest_column);
  *range = found;
  if ((*warning & 1) == 0 || tpo->SCALEW <= 0.0) return;
  // The ratio is tested as a product, which avoids dividing by the smallest value. With SCALEW
  // 1e6, values from 0.001 to 5000 warn because 5000 is above 1000. When nothing was found the
  // largest is 0 and neither test holds.
  if (found.largest > found.smallest * tpo->SCALEW || found.largest > tpo->SCALEW) {
    tpo->MSGDBL[1] = found.largest;
    tpo->MSGINT[1] = found.largest_row;
    tpo->MSGINT[2] = found.largest_column;
    tpo->MSGDBL[2] = found.smallest;
    tpo->MSGINT[3] = found.smallest_row;
    tpo->MSGINT[4] = found.smallest_column;
    showMessage(tpo, kPoorScalingMessage);
  }
}

// The order matters: the weights are cleared, countColumns adds them up, and gubBound reads them.
// Both blocks must hold at least as many integers as the copy has rows.
void STATLIST(WORKAREA *work, TPOTYPE *tpo, const int32_t *print, int32_t weight_blk,
              int32_t heap_blk, int32_t binaries) {
  const Copy copy{work, tpo};
  const int32_t r_count = copy.rows();
  const int32_t c_count = copy.columns();
  Counts c;
  c.range.smallest = tpo->BIGNUM;
  for (int32_t i = 1; i <= r_count; ++i) putBlkInt(work, tpo, weight_blk, i, 0);
  countRows(copy, c);
  countColumns(copy, weight_blk, c);
  if (*print > 0) {
    const int32_t no_warning = 0;
    // Replaces the range gathered while counting, which is in copy numbers and includes nonlinear
    // entries. If the copy has no rows or columns to search, the gathered range stays.
    COEFRANGE(work, tpo, &no_warning, &c.range);
    bool maximized = false;
    const bool has_objective = copyHasObjective(work, tpo, &maximized);
    const char *sense = !has_objective ? "N/A" : copy.type(1) > 0 ? "MIN" : "MAX";
    // The right-hand side counts as one more column, matching the nonzero count: 9 nonzeros in 3
    // rows and 4 columns give 9 / (3 * 5) = 0.6.
    const double density =
        static_cast<double>(c.nonzeros) / (static_cast<double>(r_count) * (c_count + 1.0));
    // A nonlinear row or column selects the other report, which has no GUB figure, so the bound is
    // worked out only for linear models.
    if (c.nonlinear_rows == 0 && c.nonlinear_columns == 0) {
      const int32_t gubs = gubBound(copy, weight_blk, heap_blk, c.gub_total);
      printLinear(tpo, c, r_count, c_count, binaries, has_objective, sense, gubs, density);
    } else {
      printNonlinear(tpo, c, r_count, c_count, binaries, sense, density);
    }
  }
  PRINTB();
}

void GENSTATS(WORKAREA *work, TPOTYPE *tpo, const int32_t *print, int32_t *status) {
  *status = 0;
  // The text snapshot taken for generation serves as the sign that a model was generated.
  if (!isLiveBlock(tpo, tpo->TXTSNAPBLK[kSnapGenerate])) {
    *status = kStatsNoModel;
    return;
  }
  if (*print <= 0) return;
  int32_t binaries = 0;
  const int32_t item = ZK_IINFO_NUM_BIN;
  // The library is asked before any block is taken, so this failure can return without releasing
  // anything.
  if (const int32_t code = ZKgetInfoZ(&tpo->SOLVMODEL, &item, &binaries); code != 0) {
    tpo->MSGINT[1] = code;
    setMessageText(tpo->MSGTEXT, "ZKgetInfo");
    *status = kStatsSolverFailed;
    return;
  }
  // Sized by the full row count of the copy, extra row included, and never below 1, so that an
  // empty copy still asks for a valid block.
  const int32_t rows = std::max(copyRows(tpo), 1);
  int32_t weights = 0, heap = 0;
  // If the first request fails the second is not made and heap stays 0. Both paths meet at the two
  // releases below.
  if (setBlock(work, tpo, kTypeInt, rows, &weights) != kBlkGranted ||
      setBlock(work, tpo, kTypeInt, rows, &heap) != kBlkGranted) {
    *status = kStatsNoMemory;
  } else {
    STATLIST(work, tpo, print, weights, heap, binaries);
  }
  RLSBLK(tpo, &weights);
  RLSBLK(tpo, &heap);
}

void MODSTATS(WORKAREA *work, TPOTYPE *tpo) {
  if (copyRows(tpo) == 0 && copyColumns(tpo) == 0) {
    showMessage(tpo, kNoModelMessage);
    return;
  }
  const int32_t print = 1;
  int32_t status = 0;
  GENSTATS(work, tpo, &print, &status);
  if (status == kStatsNoMemory) showMessage(tpo, kOutOfMemory);
  if (status == kStatsSolverFailed) showMessage(tpo, kSolverFailedMessage);
}
