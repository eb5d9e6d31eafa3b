// The row-structure scan: the proof of integral unknowns row by row, the listing of the rows by
// class groups, and the column detection of unit-coefficient columns in integral rows.
#include "mip/analysis/row_structure_scan.h"

#include <cmath>
#include <new>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bb_records.h"
#include "model/solver_model.h"

namespace {

// Finds continuous columns that must, or at an optimum may, take whole values, and sorts the rows
// into class groups on the way. RowScan solves rows with a single unknown left and repeats its
// passes until none proves anything, since each proof can leave another row with one unknown.
// ColumnDetection then tries the columns still open, by their unit coefficients. Both share the
// marks, the row counts and the residual right-hand sides; the residuals must already have the
// fixed columns taken out when the detection starts.
constexpr int kGroups = 7;
constexpr int kFullIntegerGroup = 0;

// The entries of column j: from `cm` when given, else from the model's column arrays.
template <class F>
void for_each_col_entry(const SparseMatrix *cm, const SolverModel *model, int m, int j, F f) {
  const int begin = cm ? cm->start[j] : model->col_begin[j];
  const int end = cm ? cm->start[j + 1] : begin + model->col_len[j];
  for (int e = begin; e < end; ++e) {
    // Rows from m on are not linear rows of the data and are passed over by the test below, as the
    // per-row arrays have only m entries.
    const int r = cm ? lmatrix_plain_index(cm->index[e]) : model->a_rows[e];
    if (r < m) f(r, cm ? cm->value[e] : model->a_values[e]);
  }
}

bool is_inequality(int sense) {
  return sense == kSenseLess || sense == kSenseGreater;
}

// The group of a row of class c (sense: its row_sense) other than the full-integer one, or -1.
int class_group(unsigned char c, int sense) {
  // The numbers returned are positions in the groups array and must match the field order in
  // count_field.
  switch (c) {
    case kRowSetPacking:
    case kRowSetPackingReversed:
      return sense == kSenseEqual ? 1 : 2;
    case kRowSetCovering:
    case kRowSetCoveringReversed:
      return 3;
    case kRowOddBinaryForcing:
    case kRowOddBinaryForcingReversed:
      return 4;
    case kRowUnitBinary:
      return 5;
    case kRowBinaryKnapsack:
    case kRowOddBinary:
      return 6;
    default:
      return -1;
  }
}

// The state of the row-by-row proof. counts_[r] is the number of unknowns left in row r: open
// columns with an entry above tol_, plus one for the slack of an inequality. marks_ has n + m
// entries, the columns first and then the row slacks.
class RowScan {
 public:
  RowScan(MipBnbContext *ctx, int *marks, int *row_counts, double *residual, double tol,
          std::vector<int> (&groups)[kGroups])
      : ctx_(ctx),
        lp_(ctx->lpdata),
        n_(ctx->lpdata.col_count),
        m_(ctx->lpdata.row_count),
        marks_(marks),
        counts_(row_counts),
        residual_(residual),
        tol_(tol),
        groups_(groups) {}

  void start();
  int run();

 private:
  const SparseMatrix &rows() const { return *lp_.row_matrix; }
  int row_length(int r) const { return rows().start[r + 1] - rows().start[r]; }
  unsigned char row_class(int r) const { return static_cast<unsigned char>(lp_.row_class[r]); }
  int column_length(int j) const;
  template <class F>
  void for_each_entry(int j, F f) const {
    for_each_col_entry(lp_.col_matrix, ctx_->model, m_, j, f);
  }
  int first_open_entry(int r) const;
  void visit_row(int r, int pass, bool *proved);
  bool prove(int r, int open, int pass);
  bool ratios_are_integral(int r, double t, int *int_entries) const;
  bool bounds_are_integral(int j) const;
  void list_row(int r, int group);
  void list_unproved_row(int r);

  MipBnbContext *ctx_;
  const BbLpData &lp_;
  int n_, m_;
  int *marks_, *counts_;
  double *residual_;
  double tol_;
  std::vector<int> (&groups_)[kGroups];
  // Counts proved columns only; a proved slack is marked but not counted.
  int marked_ = 0;
};

// The stored length, with tiny entries and entries outside the linear rows included, so a length
// of 1 is a stricter test than one visited entry.
int RowScan::column_length(int j) const {
  if (lp_.col_matrix) return lp_.col_matrix->start[j + 1] - lp_.col_matrix->start[j];
  return ctx_->model->col_len[j];
}

// Marks and counts before the passes: integer columns integral, fixed columns moved into the
// residual right-hand sides, every undecided column and every inequality's slack an unknown.
void RowScan::start() {
  const double *lower = ctx_->model->lower, *upper = ctx_->model->upper;
  for (int j = 0; j < n_; ++j) marks_[j] = bnb_int_index(ctx_, j) >= 0 ? kMarkImpliedIntegral : 0;
  for (int r = 0; r < m_; ++r) {
    const int sense = lp_.row_sense[r];
    counts_[r] = sense != kSenseEqual && sense != kSenseFree ? 1 : 0;
    marks_[n_ + r] = sense == kSenseEqual ? kMarkFixed : kMarkOpen;
  }
  for (int j = 0; j < n_; ++j) {
    // Fixed comes before integral: an integer column with equal bounds loses its integral mark,
    // and its part moves to the right-hand side. For 2x + 3y = 10 with x fixed at 2 the residual
    // is 6.
    if (lower[j] == upper[j]) {
      marks_[j] = kMarkFixed;
      for_each_entry(j, [&](int r, double a) { residual_[r] -= lower[j] * a; });
    } else if (marks_[j] == kMarkOpen) {
      for_each_entry(j, [&](int r, double a) {
        // The same threshold as in first_open_entry and prove; with another one the counts would
        // no longer agree with the entries found or taken off.
        if (std::fabs(a) > tol_) ++counts_[r];
      });
    }
  }
}

// Returns the position of the entry in the row matrix, not a column. In a row with one unknown
// left, -1 therefore means that the slack is that unknown.
int RowScan::first_open_entry(int r) const {
  for (int e = rows().start[r]; e < rows().start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows().index[e]);
    if (j < n_ && marks_[j] == kMarkOpen && std::fabs(rows().value[e]) > tol_) return e;
  }
  return -1;
}

// Every decided entry a / t integral; counts the entries on integer columns.
bool RowScan::ratios_are_integral(int r, double t, int *int_entries) const {
  *int_entries = 0;
  for (int e = rows().start[r]; e < rows().start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows().index[e]);
    if (j >= n_) continue;
    // Counted before the filters, so fixed integer columns are included. After an early return the
    // number is partial; prove uses it only when the test passed.
    if (bnb_int_index(ctx_, j) >= 0) ++*int_entries;
    const double a = rows().value[e];
    if (marks_[j] <= 0 || !(std::fabs(a) > tol_)) continue;
    const double f = std::fabs(a / t);
    if (f - std::floor(f) > tol_) return false;
  }
  return true;
}

bool RowScan::bounds_are_integral(int j) const {
  const double l = ctx_->model->lower[j], u = ctx_->model->upper[j];
  if (l > kIntLowerInfinite && l != std::floor(l)) return false;
  return !(u < kIntUpperInfinite && u != std::floor(u));
}

void RowScan::list_row(int r, int group) {
  if (group >= 0) groups_[group].push_back(r);
}

void RowScan::list_unproved_row(int r) {
  // An inequality that is not yet proved still counts its slack, so only rows without a slack
  // unknown can have count 0 here.
  const bool full = row_length(r) == ctx_->ipdata.int_col_count && counts_[r] == 0;
  list_row(r, full ? kFullIntegerGroup : class_group(row_class(r), lp_.row_sense[r]));
}

// The proof step with the open entry e of the row (-1: the row's slack). A column alone in an
// inequality is integral only at an optimum (the slack takes the rest), a column of an equation
// at every feasible point.
bool RowScan::prove(int r, int open, int pass) {
  const int col = open >= 0 ? lmatrix_plain_index(rows().index[open]) : -1;
  const double t = open >= 0 ? rows().value[open] : 1.0;
  const bool inequality = is_inequality(lp_.row_sense[r]);
  // Solves the row for the unknown: it equals residual / t minus the sum of (a / t) times the
  // decided columns, so whole quotients make it whole. In 2x + 4y + 2z = 6 with z open, the
  // quotients are 3, 1 and 2, and z is integral.
  const double ratio = std::fabs(residual_[r] / t);
  int int_entries = 0;
  // A column of an inequality may come to rest on its own bound instead of on the row, so its
  // finite bounds must be whole as well. For an equation the row alone decides the value.
  const bool passes = ratio - std::floor(ratio) < tol_ && ratios_are_integral(r, t, &int_entries) &&
                      !(col >= 0 && inequality && !bounds_are_integral(col));
  // Cleared whether the proof holds or not, so a row that failed is not tried again in later
  // passes; its other entries are already decided.
  counts_[r] = 0;
  if (!passes) return false;
  const unsigned char c = row_class(r);
  if (c == kRowMixed || c == kRowContinuous || c == kRowIntegerManyContinuous)
    ctx_->lpdata.row_class[r] = static_cast<char>(kRowInteger);
  // Listing happens in the first pass only, where each row is visited once, so no row enters two
  // groups. The class is read again here because it may just have become kRowInteger.
  if (pass == 0) {
    const bool full = int_entries == ctx_->ipdata.int_col_count;
    list_row(r, full ? kFullIntegerGroup : class_group(row_class(r), lp_.row_sense[r]));
  }
  if (col < 0) {
    // A slack belongs to this row alone, so no other count changes.
    marks_[n_ + r] = kMarkImpliedIntegral;
    return true;
  }
  marks_[col] = inequality ? kMarkIntegralAtOptimum : kMarkImpliedIntegral;
  // Each row of the column loses one unknown, which can bring it down to one and make it provable.
  // Row r is among them, hence the reset to 0 after the loop.
  for_each_entry(col, [&](int i, double a) {
    if (std::fabs(a) > tol_) --counts_[i];
  });
  counts_[r] = 0;
  ++marked_;
  return true;
}

void RowScan::visit_row(int r, int pass, bool *proved) {
  if (lp_.row_flags[r] & kRowNonlinear) return;
  const int count = counts_[r];
  if (count == 2 && is_inequality(lp_.row_sense[r])) {
    const int e = first_open_entry(r);
    // The column and the slack are both unknown, so the proof holds only if nothing else pulls on
    // the column: one stored entry and no nonlinear part in the model.
    const bool alone =
        e >= 0 && !lp_.has_nonlinear && column_length(lmatrix_plain_index(rows().index[e])) == 1;
    if (alone) {
      if (prove(r, e, pass)) *proved = true;
    } else if (pass == 0) {
      list_unproved_row(r);
    }
  } else if (count == 1) {
    if (prove(r, first_open_entry(r), pass)) *proved = true;
  } else if (pass == 0) {
    list_unproved_row(r);
  }
}

int RowScan::run() {
  bool proved = true;
  // Rows later in the same pass already profit from a proof; earlier ones need another pass. The
  // loop ends because each proof uses up a row whose count never becomes positive again.
  for (int pass = 0; proved; ++pass) {
    proved = false;
    for (int r = 0; r < m_; ++r) visit_row(r, pass, &proved);
  }
  return marked_;
}

int *count_field(BnbClassRowList *list, int group) {
  // The order ties the group numbers to the fields: 0 is the full-integer group, 1 to 6 are the
  // results of class_group.
  int *fields[kGroups] = {&list->full_integer_rows,    &list->class_3_15_eq_rows,
                          &list->class_3_15_ineq_rows, &list->class_4_22_rows,
                          &list->class_6_26_rows,      &list->class_1_rows,
                          &list->class_2_23_rows};
  return fields[group];
}

void write_list(BnbClassRowList *list, const std::vector<int> (&groups)[kGroups]) {
  int at = 0;
  for (int g = 0; g < kGroups; ++g) {
    *count_field(list, g) = static_cast<int>(groups[g].size());
    // The groups lie one after another in rows, so a reader finds the start of a group by summing
    // the counts before it.
    for (int r : groups[g]) list->rows[at++] = r;
  }
}

// ---- The column detection --------------------------------------------------------------------

constexpr int kUndecided = 0, kIntegral = 1, kUnusable = -1;

// Tests the open columns by their shape. scratch is cut into three parts, row_state_ and second_
// with m entries each and col_state_ with n, so it needs 2m + n ints. A column state of 0 is
// undecided, -1 unusable, 1 a usable column of one entry, and 2 or 3 a usable column of another
// number of entries.
class ColumnDetection {
 public:
  ColumnDetection(const BbLpData &lp, SolverModel *model, int *marks, int *row_counts, int *scratch,
                  const double *residual, const double *lower, const double *upper, double tol)
      : lp_(lp),
        model_(model),
        n_(lp.col_count),
        m_(lp.row_count),
        marks_(marks),
        counts_(row_counts),
        row_state_(scratch),
        second_(scratch + lp.row_count),
        col_state_(scratch + 2 * lp.row_count),
        residual_(residual),
        lower_(lower),
        upper_(upper),
        tol_(tol) {}

  int run();

 private:
  template <class F>
  void for_each_entry(int j, F f) const {
    // A given model takes precedence over the column matrix, which serves only when the model is
    // null.
    for_each_col_entry(model_ ? nullptr : lp_.col_matrix, model_, m_, j, [&](int r, double a) {
      if (std::fabs(a) > tol_) f(r, a);
    });
  }
  bool is_open(int j) const { return marks_[j] == kMarkOpen; }
  bool bounds_integral(int j) const;
  bool row_is_integral(int r) const;
  void reject_row(int r, bool *changed);
  void reject_rows_of(int j, bool *changed);
  void start();
  bool sweep();
  bool share_rows();
  void reject_lone_columns();
  int mark_columns();
  void check_single(int j, int r, double a, bool *changed);
  void check_several(int j, bool *changed);

  const BbLpData &lp_;
  SolverModel *model_;
  int n_, m_;
  int *marks_, *counts_;
  int *row_state_, *second_, *col_state_;
  const double *residual_, *lower_, *upper_;
  double tol_;
};

// Each bound infinite or exactly a whole number.
bool ColumnDetection::bounds_integral(int j) const {
  const double l = lower_[j], u = upper_[j];
  const bool lower_ok = l <= kIntLowerInfinite || l == std::floor(l);
  return lower_ok && (u >= kIntUpperInfinite || u == std::floor(u));
}

bool ColumnDetection::row_is_integral(int r) const {
  const int sense = lp_.row_sense[r];
  // An inequality has |sense| 1 and its slack counted, an equality counts no slack, so either way
  // the row must hold at least one open column.
  if (sense == kSenseFree || !(counts_[r] > std::abs(sense))) return false;
  const double res = std::fabs(residual_[r]);
  if (!(std::fabs(std::floor(res + 0.5) - res) < tol_)) return false;
  const SparseMatrix &rows = *lp_.row_matrix;
  for (int e = rows.start[r]; e < rows.start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows.index[e]);
    const double a = std::fabs(rows.value[e]);
    if (j >= n_ || marks_[j] == kMarkOpen || !(a > tol_)) continue;
    // Only decided entries must be whole. The open ones are held to exactly 1 or -1 in the column
    // checks, so no division by a pivot is needed here.
    if (std::fabs(std::floor(a + 0.5) - a) > tol_) return false;
  }
  return true;
}

void ColumnDetection::reject_row(int r, bool *changed) {
  // Reports a change only on the first rejection. As a row never recovers, the sweeps that repeat
  // on this flag must come to an end.
  if (row_state_[r] != kUnusable) *changed = true;
  row_state_[r] = kUnusable;
}

void ColumnDetection::reject_rows_of(int j, bool *changed) {
  for_each_entry(j, [&](int r, double) { reject_row(r, changed); });
}

void ColumnDetection::check_single(int j, int r, double a, bool *changed) {
  // The row has to be integral already, so a row left undecided by start is rejected as soon as an
  // open column touches it.
  if (std::fabs(a) != 1 || row_state_[r] != kIntegral || !bounds_integral(j)) {
    col_state_[j] = kUnusable;
    reject_row(r, changed);
  } else {
    col_state_[j] = kIntegral;
  }
}

void ColumnDetection::check_several(int j, bool *changed) {
  // A column without entries comes here too and passes on its bounds alone.
  bool usable = bounds_integral(j);
  for_each_entry(j, [&](int r, double a) {
    if (std::fabs(a) != 1 || row_state_[r] != kIntegral) usable = false;
  });
  // A usable column stays undecided on purpose: later sweeps test it again, and share_rows settles
  // it.
  if (usable) return;
  col_state_[j] = kUnusable;
  reject_rows_of(j, changed);
}

// One sweep over the open columns; true when a row state changed.
bool ColumnDetection::sweep() {
  bool changed = false;
  for (int j = 0; j < n_; ++j) {
    // Columns already found integral are tested again, because another column may have rejected
    // their row since.
    if (!is_open(j) || (col_state_[j] != kUndecided && col_state_[j] != kIntegral)) continue;
    int entries = 0, row = -1;
    double coef = 0;
    for_each_entry(j, [&](int r, double a) { ++entries, row = r, coef = a; });
    if (entries == 1) {
      check_single(j, row, coef, &changed);
    } else {
      check_several(j, &changed);
    }
  }
  return changed;
}

void ColumnDetection::start() {
  for (int r = 0; r < m_; ++r) {
    row_state_[r] = kUndecided;
    second_[r] = 0;
    // RowScan used up the counts, so they are built anew. Free rows get a 1 as well, but
    // row_is_integral turns them down before looking at it.
    counts_[r] = lp_.row_sense[r] != kSenseEqual ? 1 : 0;
  }
  for (int j = 0; j < n_; ++j) {
    col_state_[j] = kUndecided;
    if (is_open(j) && lower_[j] != upper_[j])
      for_each_entry(j, [&](int r, double) { ++counts_[r]; });
  }
  // A loop of its own, since the test needs the finished counts of all columns.
  for (int r = 0; r < m_; ++r)
    if (row_is_integral(r)) row_state_[r] = kIntegral;
}

// Of the columns of several entries, each row may hold one: a column with one entry in a crowded
// row gives way there (state 3), the others must find no crowded row at all (state 2). Returns
// true when a column was rejected (its rows with it).
bool ColumnDetection::share_rows() {
  auto undecided = [&](int j) { return is_open(j) && col_state_[j] == kUndecided; };
  // second_[r] becomes the number of undecided columns that meet row r; columns with a single
  // entry are decided by now and do not count.
  for (int j = 0; j < n_; ++j)
    if (undecided(j)) for_each_entry(j, [&](int r, double) { ++second_[r]; });
  for (int j = 0; j < n_; ++j) {
    if (!undecided(j)) continue;
    int crowded = 0, row = -1;
    for_each_entry(j, [&](int r, double) {
      if (second_[r] > 1) ++crowded, row = r;
    });
    // Lowering the count at once lets later columns see the freed row. With A in rows 1 and 2 and
    // B in rows 2 and 3, only row 2 is crowded: A gets state 3, row 2 drops to one, and B then
    // finds no crowded row and gets state 2.
    if (crowded == 1) col_state_[j] = 3, --second_[row];
  }
  bool rejected = false, unused = false;
  for (int j = 0; j < n_; ++j) {
    if (!undecided(j)) continue;
    bool crowded = false;
    for_each_entry(j, [&](int r, double) { crowded = crowded || second_[r] >= 2; });
    if (!crowded) {
      col_state_[j] = 2;
    } else {
      // The column keeps state 0, which mark_columns passes over. Its rows become unusable, so
      // columns accepted earlier in those rows fall out there too.
      reject_rows_of(j, &unused);
      rejected = true;
    }
  }
  return rejected;
}

// After a rejection, a column of one entry that lies in a crowded or rejected row goes too.
void ColumnDetection::reject_lone_columns() {
  bool unused = false;
  for (int j = 0; j < n_; ++j) {
    if (!is_open(j) || col_state_[j] != kIntegral) continue;
    bool bad = false;
    for_each_entry(j, [&](int r, double) { bad = bad || second_[r] > 1 || row_state_[r] < 0; });
    if (!bad) continue;
    col_state_[j] = kUnusable;
    reject_rows_of(j, &unused);
  }
}

int ColumnDetection::mark_columns() {
  int marked = 0;
  for (int j = 0; j < n_; ++j) {
    if (!is_open(j) || col_state_[j] <= 0) continue;
    bool clean = true;
    // The last word on every candidate: a row may have been rejected after the column got its
    // positive state.
    for_each_entry(j, [&](int r, double) { clean = clean && row_state_[r] >= 0; });
    if (!clean) continue;
    marks_[j] = kMarkIntegralAtOptimum;
    ++marked;
  }
  return marked;
}

int ColumnDetection::run() {
  start();
  // Sweeps until no row state changes, so that share_rows starts from undecided columns whose rows
  // are all still integral.
  while (sweep()) {
  }
  if (share_rows()) reject_lone_columns();
  return mark_columns();
}

}  // namespace

// Marks further columns integral at an optimum and returns how many. lpdata needs its row matrix,
// scratch 2m + n entries, and residual the right-hand sides less the fixed columns. marks is read
// as well as written, as only open columns are tried; row_counts is overwritten. With nonlinear
// parts nothing is touched.
int bblpdata_implied_integer_columns(const BbLpData *lpdata, SolverModel *model, int /*n*/,
                                     int *marks, int *row_counts, int *scratch,
                                     const double *residual, const double *lower,
                                     const double *upper, double tol) {
  if (lpdata->has_nonlinear) return 0;
  ColumnDetection d(*lpdata, model, marks, row_counts, scratch, residual, lower, upper, tol);
  return d.run();
}

// Runs both stages and returns the number of columns marked by them. Without integer columns or a
// row matrix, or when memory runs out, it returns 0 before any mark is set. marks needs n + m
// entries, row_counts and residual m each.
int divbandb_scan_row_structure(MipBnbContext *ctx, BnbClassRowList *list, int *marks,
                                int *row_counts, double *residual, double tol) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count, m = lp.row_count;
  if (ctx->ipdata.int_col_count == 0 || !lp.row_matrix) return 0;
  std::vector<int> groups[kGroups];
  std::vector<int> detection;
  try {
    if (list->rows.empty()) list->rows.assign(2 * static_cast<size_t>(m), 0);
    // A group never gets more than m rows, so with this reserve the later push_back calls do not
    // allocate outside the try block.
    for (auto &g : groups) g.reserve(m);
    detection.resize(2 * static_cast<size_t>(m) + n);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  const std::vector<double> &rhs = ctx->node.row_rhs;
  // The node's right-hand sides go before the model's; scan.start then subtracts the fixed columns
  // from this copy.
  for (int r = 0; r < m; ++r) residual[r] = rhs.empty() ? ctx->model->rhs[r] : rhs[r];
  RowScan scan(ctx, marks, row_counts, residual, tol, groups);
  scan.start();
  int marked = scan.run();
  write_list(list, groups);
  // Must follow the scan, which leaves the marks and reduced residuals that this stage builds on.
  // It marks only columns still open, so none is counted twice.
  marked += bblpdata_implied_integer_columns(&ctx->lpdata, ctx->model, n, marks, row_counts,
                                             detection.data(), residual, ctx->model->lower,
                                             ctx->model->upper, tol);
  return marked;
}
