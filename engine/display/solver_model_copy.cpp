// PULLMODEL, ENTRYBLK and RLSSCALAR (see solver_model_copy.h).
//
// The linear data come through ZKgetLPData into work blocks; the quadratic terms or the
// nonlinear structure, which only say which rows each column sits in nonlinearly, are gathered
// in heap vectors for the one column pass that writes the copy.
#include "engine/display/solver_model_copy.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/model_statistics.h"
#include "engine/generator/stochastic_records.h"
#include "engine/language/ilist.h"

namespace {

// PULLMODEL releases the old arrays and has a ModelCopy rebuild them in a fixed order: dimensions,
// blocks, linear data, the quadratic or nonlinear structure, and last columns(), which turns all
// of it into entries. Each step returns 0 or a status that ends the run, and the steps share the
// counts, the block numbers and two per-column vectors. Blocks are addressed one-based and the
// library's indices are zero-based, which explains the + 1 and + 2 shifts. After a failure the
// arrays are released again and the read functions report 0 rows and columns.
constexpr int32_t kMinEntries = 1024;
constexpr int32_t kOutOfMemory = 0;
constexpr int32_t kSolverFailedMessage = 191;

// Holds the state of one rebuild. The finished arrays belong to tpo's PULLBLK and outlive the
// object; the six blocks numbered in its own fields serve only to read the library and are
// released with it. A copied object would release the same blocks twice.
class ModelCopy {
 public:
  ModelCopy(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}
  ~ModelCopy() {
    for (int32_t *blk : {&cost_, &letters_, &begins_, &lengths_, &values_, &rows_}) {
      RLSBLK(tpo_, blk);
    }
  }
  ModelCopy(const ModelCopy &) = delete;
  ModelCopy &operator=(const ModelCopy &) = delete;

  int32_t run();

 private:
  // Only records the failure; pullGeneratedModel() shows the message once the status has come back
  // through PULLMODEL.
  int32_t failed(int32_t code, const char *routine) {
    tpo_->MSGINT[1] = code;
    setMessageText(tpo_->MSGTEXT, routine);
    setFailedRoutine(tpo_, routine);
    return kPullSolverFailed;
  }
  // A block of max(count, 1) elements of the type, in full or not at all.
  int32_t take(int32_t type, int32_t count, int32_t *blk) {
    return setBlock(work_, tpo_, type, std::max(count, 1), blk) == kBlkGranted ? 0 : kPullNoMemory;
  }
  template <typename T>
  T *at(int32_t blk) {
    return reinterpret_cast<T *>(blkBytes(work_, tpo_, blk));
  }
  int32_t dimensions();
  int32_t takeArrays();
  int32_t linearData();
  int32_t quadraticStructure();
  int32_t nonlinearStructure();
  int32_t columns();
  int32_t addEntry(int32_t &k, int32_t row, double value);
  // The row is one-based as in the copy: 1 is the objective, 2 the library's constraint 0.
  void markRow(int32_t i) { putBlkInt(work_, tpo_, tpo_->PULLBLK[kPullRowNl], i, 1); }
  // Constraint i (zero-based) goes on column j's list; columns() sorts the lists and drops
  // repeats. Indices outside the model are the library's to answer for, not the copy's.
  void addNonlinearRow(int32_t j, int32_t i) {
    if (j >= 0 && j < n_ && i >= 0 && i < m_) nl_rows_[static_cast<size_t>(j)].push_back(i);
  }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t n_ = 0, m_ = 0, nz_ = 0, qc_ = 0, nl_ = 0, nl_objective_ = 0;
  int32_t rows_count_ = 0;  // R
  bool has_objective_ = false;
  bool maximized_ = false;
  int32_t capacity_ = 0;
  // The library's work blocks: costs, row-type letters, column begins and lengths, values and
  // row indices of the nonzeros.
  int32_t cost_ = 0, letters_ = 0, begins_ = 0, lengths_ = 0, values_ = 0, rows_ = 0;
  // Per column (zero-based) the zero-based constraints it sits in nonlinearly, and whether it is
  // in the nonlinear objective.
  std::vector<std::vector<int32_t>> nl_rows_;
  std::vector<char> in_objective_;
};

int32_t ModelCopy::dimensions() {
  int32_t cone = 0;
  const int32_t code = ZKgetDimensionsZ(&tpo_->SOLVMODEL, &n_, &m_, &nz_, &qc_, &cone, &nl_,
                                        &nl_objective_, nullptr, nullptr, nullptr);
  if (code != 0) return failed(code, "ZKgetDimensions");
  rows_count_ = m_ + 1;
  tpo_->PULLCNT[kPullQuadCount] = qc_;
  // The sense is taken from the engine's own row table; the sense code that linearData() receives
  // from the library is not used.
  has_objective_ = copyHasObjective(work_, tpo_, &maximized_);
  return 0;
}

int32_t ModelCopy::takeArrays() {
  const int32_t r = rows_count_, c = n_;
  int32_t *blk = tpo_->PULLBLK;
  if (take(kTypeInt, r, &blk[kPullRowNl]) != 0 || take(kTypeInt, c, &blk[kPullColNl]) != 0 ||
      take(kTypeInt, r + 2, &blk[kPullRowTypes]) != 0 ||
      take(kTypeDouble, r + 2, &blk[kPullRhs]) != 0 ||
      take(kTypeDouble, c, &blk[kPullLower]) != 0 || take(kTypeDouble, c, &blk[kPullUpper]) != 0 ||
      take(kTypeDouble, c, &blk[kPullObjective]) != 0 ||
      take(kTypeInt, c + 1, &blk[kPullStarts]) != 0 || take(kTypeDouble, c, &cost_) != 0 ||
      take(kTypeChar, r + 1, &letters_) != 0 || take(kTypeInt, c + 1, &begins_) != 0 ||
      take(kTypeInt, c, &lengths_) != 0) {
    return kPullNoMemory;
  }
  // Row marks have to start at 0, since markRow() only ever sets 1 and a linear model calls it for
  // no row.
  for (int32_t i = 1; i <= r; ++i) putBlkInt(work_, tpo_, blk[kPullRowNl], i, 0);
  for (int32_t j = 1; j <= c; ++j) putBlkInt(work_, tpo_, blk[kPullColNl], j, 0);
  for (int32_t i = 1; i <= r + 2; ++i) {
    putBlkInt(work_, tpo_, blk[kPullRowTypes], i, 0);
    putBlkDbl(work_, tpo_, blk[kPullRhs], i, 0.0);
  }
  // Summed in 64 bits because the five counts together can exceed MAXINT. With 10 nonzeros, 3
  // nonlinear entries, 1 nonlinear objective column, 4 columns and no quadratic terms it gives 18,
  // which ENTRYBLK raises to 1024. A quadratic term can lead to two entries but is counted once;
  // addEntry() grows the blocks if that falls short.
  const int64_t estimate = int64_t{nz_} + nl_ + nl_objective_ + c + qc_;
  capacity_ = static_cast<int32_t>(std::min<int64_t>(estimate, MAXINT));
  int32_t status = 0;
  ENTRYBLK(work_, tpo_, &capacity_, &values_, &rows_, &status);
  return status;
}

int32_t ModelCopy::linearData() {
  int32_t sense = 0;
  double constant = 0.0;
  int32_t *blk = tpo_->PULLBLK;
  // Right-hand sides are read in from the second element on, which puts constraint 0 at row 2 and
  // leaves row 1 for the objective's constant. The blocks must have their sizes by now, as the
  // library writes straight into them.
  const int32_t code = ZKgetLPDataZ(
      &tpo_->SOLVMODEL, &sense, &constant, at<double>(cost_), at<double>(blk[kPullRhs]) + 1,
      at<char>(letters_), at<int32_t>(begins_), at<int32_t>(lengths_), at<double>(values_),
      at<int32_t>(rows_), at<double>(blk[kPullLower]), at<double>(blk[kPullUpper]));
  if (code != 0) return failed(code, "ZKgetLPData");
  putBlkDbl(work_, tpo_, blk[kPullRhs], 1, constant);
  // The objective's row type is minus half its sense code: 1 minimize (and no objective), -1
  // maximize.
  putBlkInt(work_, tpo_, blk[kPullRowTypes], 1, has_objective_ && maximized_ ? -1 : 1);
  for (int32_t i = 0; i < m_; ++i) {
    const char letter = getBlkChar(work_, tpo_, letters_, i + 1);
    putBlkInt(work_, tpo_, blk[kPullRowTypes], i + 2, letter == 'L' ? 1 : letter == 'G' ? -1 : 0);
  }
  for (int32_t j = 1; j <= n_; ++j) {
    const double upper = getBlkDbl(work_, tpo_, blk[kPullUpper], j);
    // From here on the upper-bound array holds widths: a column from 2 to 10 is kept as 2 and 8.
    // An upper bound of plus or minus BIGNUM stays as it is, so a reader must test for it before
    // adding the lower bound back.
    if (std::fabs(upper) != tpo_->BIGNUM) {
      putBlkDbl(work_, tpo_, blk[kPullUpper], j,
                upper - getBlkDbl(work_, tpo_, blk[kPullLower], j));
    }
  }
  WINDOZ();
  return 0;
}

int32_t ModelCopy::quadraticStructure() {
  std::vector<int32_t> rows(static_cast<size_t>(qc_)), cols1(rows.size()), cols2(rows.size());
  std::vector<double> values(rows.size());
  const int32_t code =
      ZKgetQCDataZ(&tpo_->SOLVMODEL, rows.data(), cols1.data(), cols2.data(), values.data());
  if (code != 0) return failed(code, "ZKgetQCData");
  for (size_t t = 0; t < rows.size(); ++t) {
    // A squared term names one column twice: row 0 with columns 3 and 3 puts constraint 0 on that
    // column's list twice, and columns() reduces it to one.
    for (const int32_t j : {cols1[t], cols2[t]}) {
      // A negative row number means the term belongs to the objective, which is noted per column
      // and not on a constraint list.
      if (rows[t] >= 0) {
        addNonlinearRow(j, rows[t]);
      } else if (j >= 0 && j < n_) {
        in_objective_[static_cast<size_t>(j)] = 1;
      }
    }
    if (rows[t] < 0) {
      markRow(1);
    } else if (rows[t] < m_) {
      markRow(rows[t] + 2);
    }
  }
  return 0;
}

int32_t ModelCopy::nonlinearStructure() {
  std::vector<int32_t> begins(static_cast<size_t>(n_) + 1), counts(static_cast<size_t>(n_));
  std::vector<int32_t> rows(static_cast<size_t>(nl_));
  std::vector<double> values(rows.size());
  std::vector<int32_t> objective_cols(static_cast<size_t>(nl_objective_));
  std::vector<double> objective_values(objective_cols.size());
  std::vector<char> flags(static_cast<size_t>(m_));
  int32_t objective_count = 0;
  const int32_t code =
      ZKgetNLPDataZ(&tpo_->SOLVMODEL, begins.data(), counts.data(), values.data(), rows.data(),
                    &objective_count, objective_cols.data(), objective_values.data(), flags.data());
  if (code != 0) return failed(code, "ZKgetNLPData");
  for (int32_t j = 0; j < n_; ++j) {
    const int32_t first = begins[static_cast<size_t>(j)];
    // Cut to the nl_ entries that rows holds: with begin 4, count 3 and nl_ 6 only entries 4 and 5
    // are read.
    const int32_t last = std::min(first + counts[static_cast<size_t>(j)], nl_);
    for (int32_t e = std::max(first, 0); e < last; ++e) {
      addNonlinearRow(j, rows[static_cast<size_t>(e)]);
    }
  }
  objective_count = std::min(objective_count, nl_objective_);
  for (int32_t k = 0; k < objective_count; ++k) {
    const int32_t j = objective_cols[static_cast<size_t>(k)];
    if (j >= 0 && j < n_) in_objective_[static_cast<size_t>(j)] = 1;
  }
  if (has_objective_ && objective_count > 0) markRow(1);
  // These marks come from the library's flags and not from the lists built above.
  for (int32_t i = 0; i < m_; ++i) {
    if (flags[static_cast<size_t>(i)] != 0) markRow(i + 2);
  }
  return 0;
}

// k counts the entries written and is advanced for the caller. When the room is used up it
// doubles, say from 1024 to 2048; above MAXINT / 2 it goes straight to MAXINT, where doubling
// would overflow.
int32_t ModelCopy::addEntry(int32_t &k, int32_t row, double value) {
  if (k + 1 > capacity_) {
    capacity_ = capacity_ > MAXINT / 2 ? MAXINT : 2 * capacity_;
    int32_t status = 0;
    // The library's values and row indices grow along with the copy's arrays. columns() is still
    // reading them at this point and relies on their contents being kept.
    ENTRYBLK(work_, tpo_, &capacity_, &values_, &rows_, &status);
    if (status != 0 || k + 1 > capacity_) return kPullNoMemory;
  }
  ++k;
  putBlkInt(work_, tpo_, tpo_->PULLBLK[kPullRows], k, row);
  putBlkDbl(work_, tpo_, tpo_->PULLBLK[kPullValues], k, value);
  return 0;
}

// Writes the columns one after another without gaps, so column j's entries run from its start to
// one before the start of column j + 1. Within a column the objective comes first; quadratic rows
// precede the linear ones, while other nonlinear rows follow them.
int32_t ModelCopy::columns() {
  const int32_t *blk = tpo_->PULLBLK;
  const bool quadratic = qc_ > 0;
  const double sign = maximized_ ? -1.0 : 1.0;
  int32_t k = 0;
  for (int32_t j = 1; j <= n_; ++j) {
    putBlkInt(work_, tpo_, blk[kPullStarts], j, k + 1);
    const auto column = static_cast<size_t>(j - 1);
    const bool nonlinear_objective = in_objective_[column] != 0;
    double objective = 0.0;
    if (has_objective_) {
      const double c = getBlkDbl(work_, tpo_, cost_, j);
      // A column in the nonlinear objective gets 1.0 in the objective array and an entry in row -1
      // whose value is only the sign; its linear cost c is not stored.
      if (nonlinear_objective) {
        objective = 1.0;
        if (addEntry(k, -1, sign) != 0) return kPullNoMemory;
      } else {
        objective = c;
        // Only the entry carries the flipped sign: a cost of 5 in a maximized objective is 5 in
        // the objective array and -5 here. A zero cost makes no entry.
        if (c != 0.0 && addEntry(k, 1, sign * c) != 0) return kPullNoMemory;
      }
    }
    putBlkDbl(work_, tpo_, blk[kPullObjective], j, objective);
    std::vector<int32_t> &nonlinear = nl_rows_[column];
    // Sorting must come first: unique() drops only neighbouring repeats, and the binary search
    // below needs the order.
    std::sort(nonlinear.begin(), nonlinear.end());
    nonlinear.erase(std::unique(nonlinear.begin(), nonlinear.end()), nonlinear.end());
    const auto add_nonlinear = [&]() {
      for (const int32_t i : nonlinear) {
        // The shift comes before the negation: constraint 0 becomes -2 and cannot be taken for the
        // objective's -1.
        if (addEntry(k, -(i + 2), 1.0) != 0) return false;
      }
      return true;
    };
    if (quadratic && !add_nonlinear()) return kPullNoMemory;
    const int32_t first = getBlkInt(work_, tpo_, begins_, j);
    const int32_t count = getBlkInt(work_, tpo_, lengths_, j);
    // The library's begin is zero-based and the block one-based: begin 5 with count 3 reads
    // elements 6 to 8.
    for (int32_t e = first + 1; e <= first + count; ++e) {
      const double value = getBlkDbl(work_, tpo_, values_, e);
      const int32_t i = getBlkInt(work_, tpo_, rows_, e);
      if (value == 0.0) continue;
      // In a quadratic model a row already entered as negative for this column gets no linear
      // entry as well. Without quadratic terms nothing is dropped here, and a column can have both
      // 3 and -3.
      if (quadratic && std::binary_search(nonlinear.begin(), nonlinear.end(), i)) continue;
      if (addEntry(k, i + 2, value) != 0) return kPullNoMemory;
    }
    if (!quadratic && !add_nonlinear()) return kPullNoMemory;
    const bool flagged = nonlinear_objective || !nonlinear.empty();
    putBlkInt(work_, tpo_, blk[kPullColNl], j, flagged ? 1 : 0);
  }
  // One start beyond the last column closes that column's range, which is why the array was taken
  // with one element more than there are columns.
  putBlkInt(work_, tpo_, blk[kPullStarts], n_ + 1, k + 1);
  WINDOZ();
  // Refits the blocks to the entries written: 3000 entries in blocks of 4096 come down to 3001,
  // though ENTRYBLK goes no lower than 1024.
  capacity_ = k + 1;
  int32_t status = 0;
  ENTRYBLK(work_, tpo_, &capacity_, &values_, &rows_, &status);
  if (status != 0) return status;
  tpo_->PULLCNT[kPullEntryCount] = k;
  return 0;
}

int32_t ModelCopy::run() {
  if (const int32_t status = dimensions(); status != 0) return status;
  if (const int32_t status = takeArrays(); status != 0) return status;
  if (const int32_t status = linearData(); status != 0) return status;
  try {
    // Both vectors are sized even for a linear model, since columns() looks into them for each
    // column.
    nl_rows_.resize(static_cast<size_t>(n_));
    in_objective_.assign(static_cast<size_t>(n_), 0);
    if (qc_ > 0) {
      if (const int32_t status = quadraticStructure(); status != 0) return status;
    } else if (nl_ > 0 || nl_objective_ > 0) {
      if (const int32_t status = nonlinearStructure(); status != 0) return status;
    }
  } catch (const std::bad_alloc &) {
    return kPullNoMemory;
  }
  if (const int32_t status = columns(); status != 0) return status;
  tpo_->PULLCNT[kPullRowCount] = rows_count_;
  tpo_->PULLCNT[kPullColCount] = n_;
  return 0;
}

}  // namespace

void ENTRYBLK(WORKAREA *work, TPOTYPE *tpo, int32_t *capacity, int32_t *values_blk,
              int32_t *rows_blk, int32_t *status) {
  *capacity = std::max(*capacity, kMinEntries);
  *status = 0;
  const struct {
    int32_t type;
    int32_t *blk;
  } blocks[] = {{kTypeDouble, &tpo->PULLBLK[kPullValues]},
                {kTypeInt, &tpo->PULLBLK[kPullRows]},
                {kTypeDouble, values_blk},
                {kTypeInt, rows_blk}};
  for (const auto &b : blocks) {
    // A refusal stops at once: blocks already handled have the new size and those after it are not
    // touched, so *capacity no longer describes all four. Callers have to give up on a nonzero
    // status.
    if (setBlock(work, tpo, b.type, *capacity, b.blk) != kBlkGranted) {
      *status = kPullNoMemory;
      return;
    }
  }
}

void RLSSCALAR(TPOTYPE *tpo) {
  for (int32_t k = 1; k <= kPulledCopyArrays; ++k) RLSBLK(tpo, &tpo->PULLBLK[k]);
  for (int32_t k : {kPullRowCount, kPullColCount, kPullEntryCount, kPullQuadCount}) {
    tpo->PULLCNT[k] = 0;
  }
}

void PULLMODEL(WORKAREA *work, TPOTYPE *tpo, int32_t *status) {
  WINDOZ();
  RLSSCALAR(tpo);
  {
    // The inner scope ends the object's life, and with it the library work blocks, before the
    // clean-up that follows.
    ModelCopy copy(work, tpo);
    *status = copy.run();
  }
  // A half-built copy would be read as a whole one.
  if (*status != 0) RLSSCALAR(tpo);
  WINDOZ();
}

bool pullGeneratedModel(WORKAREA *work, TPOTYPE *tpo) {
  int32_t status = 0;
  PULLMODEL(work, tpo, &status);
  if (status == kPullNoMemory) {
    showMessage(tpo, kOutOfMemory);
    return false;
  }
  if (status == kPullSolverFailed) {
    showMessage(tpo, kSolverFailedMessage);
    return false;
  }
  CoefficientRange range;
  const int32_t warn = -1;
  // The range is not used here and does not change the result: a poorly scaled model still counts
  // as generated.
  COEFRANGE(work, tpo, &warn, &range);
  return true;
}

int32_t copyRows(const TPOTYPE *tpo) {
  // A block number above 0 for the column starts is the sign that a copy exists.
  return tpo->PULLBLK[kPullStarts] > 0 ? tpo->PULLCNT[kPullRowCount] : 0;
}

int32_t copyColumns(const TPOTYPE *tpo) {
  return tpo->PULLBLK[kPullStarts] > 0 ? tpo->PULLCNT[kPullColCount] : 0;
}

bool copyHasObjective(const WORKAREA *work, const TPOTYPE *tpo, bool *maximized) {
  *maximized = false;
  // Works from the engine's row table and not from the copy, so dimensions() can call it before
  // any array is taken.
  if (tpo->OBJROW <= 0) return false;
  *maximized = blockIntAt(work, tpo, tpo->ROWIBLK[kRowSense], tpo->OBJROW) == kRowMaximize;
  return true;
}
