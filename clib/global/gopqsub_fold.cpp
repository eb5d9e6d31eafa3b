/*
 * Prepares the linear half of the sub-model: the model's data is copied into the work, equalities
 * with a one-signed slack become inequalities, and the remaining equalities are used to substitute
 * columns out of the objective and the inequality rows. The steps share a column view whose
 * lengths shrink as equalities are used up, a row view that stays as built, and the records that
 * say which row gave which column. The result is a list of triplets, the rows that are not
 * equalities first, then the equalities that stay.
 */
#include "global/gopqsub_fold.h"

#include <algorithm>

#include "core/error_path.h"
#include "core/molecule.h"
#include "global/global_params.h"
#include "global/gop_box.h"
#include "global/gopqsub_linear.h"
#include "global/gopqsub_work.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kInfinity = 1e30;

char column_type(const SolverModel *model, int j) {
  return model->var_types ? model->var_types[j] : 'C';
}

// Supplies the default for an array the model does not have: zero for right-hand sides, costs and
// lower bounds, 1e30 for upper bounds.
template <class T>
void copy_or_fill(std::vector<T> *to, const T *from, int count, T fill) {
  if (from)
    to->assign(from, from + count);
  else
    to->assign(count, fill);
}

void mark_structures(QsubWork *w) {
  const SolverModel *model = w->model;
  w->in_structure.assign(w->n, 0);
  for (int i = 0; i < model->num_semicont; ++i) w->in_structure[model->semicont_cols[i]] = 1;
  for (int k = 0; k < model->num_sets; ++k)
    for (int p = model->set_begin[k]; p < model->set_begin[k] + model->set_len[k]; ++p)
      w->in_structure[model->set_cols[p]] = 1;
}

void copy_model_data(QsubWork *w) {
  const SolverModel *model = w->model;
  w->m = model->num_rows;
  w->n = model->num_cols;
  w->row_type.assign(model->con_types, model->con_types + w->m);
  copy_or_fill(&w->rhs, model->rhs, w->m, 0.0);
  // Assembling the sub-model appends columns for cones and sets; the spare room saves
  // reallocations, and the assignments below keep it.
  w->cost.reserve(2 * static_cast<size_t>(w->n));
  w->lower.reserve(2 * static_cast<size_t>(w->n));
  w->upper.reserve(2 * static_cast<size_t>(w->n));
  copy_or_fill(&w->cost, model->obj_coef, w->n, 0.0);
  copy_or_fill(&w->lower, model->lower, w->n, 0.0);
  copy_or_fill(&w->upper, model->upper, w->n, kInfinity);
  w->obj_const = model->obj_const;
  w->row_record.assign(w->m, -1);
  w->row_entries.assign(w->m, 0);
  w->quad_col.assign(w->n, 0);
  w->quad_row.assign(w->m, 0);
  // Row -1 is the objective: its terms mark columns, but there is no quad_row slot for it.
  for (int r = -1; r < w->m; ++r) {
    int first = 0, count = 0;
    gopqsub_model_terms(*w, r, &first, &count);
    if (count > 0 && r >= 0) w->quad_row[r] = 1;
    for (int e = first; e < first + count; ++e) {
      w->quad_col[model->qc_term_col1[e]] = 1;
      w->quad_col[model->qc_term_col2[e]] = 1;
    }
  }
  mark_structures(w);
}

// `kind` is one of the two named constants or, for a fold into an inequality, that row's index. A
// row gets at most one record, since a slack row is no longer 'E' and a folded row is not folded
// again, so row_record never loses an earlier index.
void add_record(QsubWork *w, int kind, int row, int column, double ratio) {
  w->records.push_back({kind, row, column, ratio});
  w->row_record[row] = static_cast<int>(w->records.size()) - 1;
}

// An equality whose one-signed slack occurs nowhere else becomes the inequality the slack's sign
// allows, and the slack leaves the sub-model. A semicontinuous slack or a set member stays: its
// rows in the sub-model would hold a copy that nothing ties to the row.
void slacks_to_inequalities(QsubWork *w, std::vector<char> *dropped) {
  const SolverModel *model = w->model;
  for (int j = 0; j < w->n; ++j) {
    if (model->col_len[j] != 1 || w->cost[j] != 0.0 || w->quad_col[j] || w->in_structure[j] ||
        column_type(model, j) != 'C')
      continue;
    const int r = model->a_rows[model->col_begin[j]];
    const double a = model->a_values[model->col_begin[j]];
    if (a == 0.0 || w->row_type[r] != 'E') continue;
    // In x + y + 2s = 10 with s >= 0, the rest equals 10 - 2s, so the row becomes x + y <= 10;
    // with -2s it would become x + y >= 10. A slack with any other bounds leaves the row as it is.
    char type = 0;
    if (w->lower[j] == 0.0 && w->upper[j] >= kInfinity)
      type = a > 0 ? 'L' : 'G';
    else if (w->lower[j] <= -kInfinity && w->upper[j] == 0.0)
      type = a > 0 ? 'G' : 'L';
    if (!type) continue;
    // From here on a second slack of the same row fails the 'E' test above and stays an ordinary
    // column.
    w->row_type[r] = type;
    (*dropped)[j] = 1;
    add_record(w, kQsubSlackDropped, r, j, a);
    ++w->type_changes;
  }
}

int build_working_matrix(QsubWork *w, const std::vector<char> &dropped) {
  const SolverModel *model = w->model;
  w->col_beg.assign(w->n + 1, 0);
  w->col_len.assign(w->n, 0);
  for (int j = 0; j < w->n; ++j) {
    // A dropped slack vanishes from the row view too, which is transposed from these lengths. Its
    // column index remains, empty, so the model's column numbers stay valid.
    w->col_len[j] = dropped[j] ? 0 : model->col_len[j];
    w->col_beg[j + 1] = w->col_beg[j] + w->col_len[j];
  }
  // Kept from before any fold, so that may_eliminate can tell whether a column has already lost a
  // row.
  w->full_len = w->col_len;
  // One slot more, so that a model without entries still hands the transpose its arrays.
  const int nnz = w->col_beg[w->n] + 1;
  w->col_row.resize(nnz);
  w->col_val.resize(nnz);
  for (int j = 0; j < w->n; ++j)
    for (int k = 0; k < w->col_len[j]; ++k) {
      w->col_row[w->col_beg[j] + k] = model->a_rows[model->col_begin[j] + k];
      w->col_val[w->col_beg[j] + k] = model->a_values[model->col_begin[j] + k];
    }
  w->row_beg.assign(w->m + 1, 0);
  w->row_col.resize(nnz);
  w->row_val.resize(nnz);
  return molecule_transpose_lengths_values(w->m, w->n, w->col_beg.data(), w->col_len.data(),
                                           w->col_row.data(), w->col_val.data(), w->row_beg.data(),
                                           w->row_col.data(), w->row_val.data());
}

// Takes row r out of column j's working entries.
void remove_row(QsubWork *w, int j, int r) {
  int32_t *rows = w->col_row.data() + w->col_beg[j];
  double *vals = w->col_val.data() + w->col_beg[j];
  const int len = w->col_len[j];
  const int at = static_cast<int>(std::find(rows, rows + len, r) - rows);
  if (at == len) return;
  // The gap is closed inside the column's own slots; col_beg does not move, and slots beyond
  // col_len hold stale entries that must not be read.
  std::copy(rows + at + 1, rows + len, rows + at);
  std::copy(vals + at + 1, vals + len, vals + at);
  --w->col_len[j];
}

// Whether column c may be eliminated through equality row r: any continuous column through a
// linear equality, which stays in the sub-model; through one with quadratic terms, which leaves
// it, only a free column that occurs in no other row and in no semicontinuous variable or set.
bool may_eliminate(const QsubWork &w, int c, int r) {
  if (w.row_type[r] != 'E') return false;
  if (!w.quad_row[r]) return true;
  // The row takes the column with it, so bounds on the column would be lost. Equal lengths show
  // that no row folded earlier contains it: such a row may still be in the sub-model, or may have
  // brought the column into the objective or another inequality.
  return w.lower[c] <= -kInfinity && w.upper[c] >= kInfinity && w.col_len[c] == w.full_len[c] &&
         !w.in_structure[c];
}

// Substituting a column that has quadratic terms would put products of the row's other columns in
// their place, which the linear folds cannot hold.
bool plain_column(const QsubWork &w, int c) {
  return !w.quad_col[c] && column_type(w.model, c) == 'C';
}

class ColumnStack {
 public:
  explicit ColumnStack(int n) : queued_(n, 0) {}
  void push(int j) {
    if (queued_[j]) return;
    queued_[j] = 1;
    stack_.push_back(j);
  }
  bool pop(int *j) {
    if (stack_.empty()) return false;
    *j = stack_.back();
    stack_.pop_back();
    // Cleared on leaving, so a column can be queued again once a later fold has changed its cost
    // or length; each column is on the stack at most once at a time.
    queued_[*j] = 0;
    return true;
  }

 private:
  std::vector<char> queued_;
  std::vector<int> stack_;
};

void fold_into_objective(QsubWork *w, std::vector<char> *folded) {
  ColumnStack stack(w->n);
  for (int j = 0; j < w->n; ++j)
    if (w->cost[j] != 0.0) stack.push(j);
  int c = 0;
  while (stack.pop(&c)) {
    // Conditions are tested when a column is popped, not when it is pushed, because folds in
    // between may have changed its length or cancelled its cost.
    if (w->col_len[c] != 1 || w->cost[c] == 0.0 || !plain_column(*w, c)) continue;
    const int r = w->col_row[w->col_beg[c]];
    const double a = w->col_val[w->col_beg[c]];
    if (a == 0.0 || (*folded)[r] || !may_eliminate(*w, c, r)) continue;
    // Minimising 3x + y with 2x + y = 8, where y also occurs in a second row: x gives t = 1.5, the
    // constant grows by 12 and y's cost becomes -0.5. Only the linear part is moved here; t goes
    // into the record.
    const double t = w->cost[c] / a;
    w->obj_const += w->rhs[r] * t;
    for (int p = w->row_beg[r]; p < w->row_beg[r + 1]; ++p) {
      const int j = w->row_col[p];
      if (j == c) continue;
      w->cost[j] -= w->row_val[p] * t;
      if (w->cost[j] != 0.0) stack.push(j);
      // Shortens j's column, so a column that was in two rows may now qualify itself when it is
      // popped.
      remove_row(w, j, r);
    }
    w->col_len[c] = 0;
    w->cost[c] = 0.0;
    (*folded)[r] = 1;
    add_record(w, kQsubIntoObjective, r, c, t);
  }
}

// The work row of one inequality row: dense values and the columns touched.
struct WorkRow {
  std::vector<double> value;
  // Says whether a column is already listed in `columns`. It stays set when the value cancels to
  // zero, so no column is listed twice.
  std::vector<char> touched;
  std::vector<int> columns;
  void set(int j, double v) {
    if (!touched[j]) {
      touched[j] = 1;
      columns.push_back(j);
    }
    value[j] = v;
  }
};

// Row f's other row besides row i among column c's two working entries, or -1 when neither
// lies in row i.
int partner_row(const QsubWork &w, int c, int i, double *a_f) {
  const int b = w.col_beg[c];
  const int k = w.col_row[b] == i ? 1 : (w.col_row[b + 1] == i ? 0 : -1);
  // Happens when a fold brought c into row i: the column view does not record such entries, and
  // both rows it lists are then other rows.
  if (k < 0) return -1;
  *a_f = w.col_val[b + k];
  return w.col_row[b + k];
}

void fold_into_row(QsubWork *w, int i, WorkRow *row, std::vector<char> *folded) {
  ColumnStack stack(w->n);
  for (int p = w->row_beg[i]; p < w->row_beg[i + 1]; ++p)
    if (w->row_val[p] != 0.0) {
      row->set(w->row_col[p], w->row_val[p]);
      stack.push(w->row_col[p]);
    }
  int c = 0;
  while (stack.pop(&c)) {
    // Two entries mean row i and one equality. A column with a cost is passed over, because this
    // substitution changes row i and not the objective.
    if (w->col_len[c] != 2 || w->cost[c] != 0.0 || !plain_column(*w, c)) continue;
    double a_f = 0.0;
    const int f = partner_row(*w, c, i, &a_f);
    // The coefficient of c in row i as folded so far.
    const double a_i = row->touched[c] ? row->value[c] : 0.0;
    if (f < 0 || a_i == 0.0 || a_f == 0.0 || (*folded)[f] || !may_eliminate(*w, c, f)) continue;
    // With row i as 3x + y <= 10 and row f as 2x + z = 4, eliminating x gives t = 1.5 and turns
    // row i into y - 1.5z <= 4.
    const double t = a_i / a_f;
    w->rhs[i] -= w->rhs[f] * t;
    for (int p = w->row_beg[f]; p < w->row_beg[f + 1]; ++p) {
      const int j = w->row_col[p];
      if (j == c) continue;
      row->set(j, (row->touched[j] ? row->value[j] : 0.0) - w->row_val[p] * t);
      if (row->value[j] != 0.0) stack.push(j);
      // Row f no longer counts for its other columns, which can make one of them eligible for this
      // row or a later one.
      remove_row(w, j, f);
    }
    w->col_len[c] = 0;
    row->value[c] = 0.0;
    (*folded)[f] = 1;
    add_record(w, i, f, c, t);
  }
}

void append_work_row(QsubWork *w, int i, WorkRow *row) {
  std::sort(row->columns.begin(), row->columns.end());
  // Entries leave in ascending column order, and cancelled ones are not written. Resetting just
  // the listed columns leaves the shared row all zero for the next inequality without a pass over
  // all n.
  for (int j : row->columns) {
    if (row->value[j] != 0.0) w->add_entry(i, j, row->value[j]);
    row->value[j] = 0.0;
    row->touched[j] = 0;
  }
  row->columns.clear();
}

int fold_into_inequalities(QsubWork *w, std::vector<char> *folded) {
  WorkRow row{std::vector<double>(w->n, 0.0), std::vector<char>(w->n, 0), {}};
  const GopParamBlock *gop = w->model->gop_params;
  for (int i = 0; i < w->m; ++i) {
    // Every other type passes through here, even when nothing can be folded, since this is where
    // such rows get their triplets.
    if (w->row_type[i] == 'E') continue;
    fold_into_row(w, i, &row, folded);
    append_work_row(w, i, &row);
    // Checked once per row, so an interrupt or a spent time limit ends the loop between two rows.
    ZK_CALL(gopbbman_callback_check(w->model, w->solve_start, gop->gop_timlim));
  }
  return 0;
}

// The equality rows as they are, except those that left the sub-model with their quadratic
// terms.
void append_equalities(QsubWork *w) {
  for (int r = 0; r < w->m; ++r) {
    // A linear equality that was folded is still written: it ties the eliminated column to the
    // others and so keeps that column's bounds in force. Equalities turned into inequalities have
    // already been written.
    if (w->row_type[r] != 'E' || (w->row_record[r] >= 0 && w->quad_row[r])) continue;
    for (int p = w->row_beg[r]; p < w->row_beg[r + 1]; ++p)
      w->add_entry(r, w->row_col[p], w->row_val[p]);
  }
}

}  // namespace

void gopqsub_model_terms(const QsubWork &work, int row, int *first, int *count) {
  const SolverModel *model = work.model;
  *first = *count = 0;
  if (model->qc_nz <= 0 || !model->qc_row_block) return;
  // Slot 0 belongs to the objective and slot r + 1 to row r. Block numbers count from 1, with 0
  // for no terms: a 3 in slot 5 gives row 4 the block at index 2.
  const int32_t block = model->qc_row_block[row + 1] - 1;
  if (block < 0) return;
  *first = model->qc_block_start[block];
  *count = model->qc_block_len[block];
}

int gopqsub_linear_part(QsubWork *w) {
  copy_model_data(w);
  const QsubLog &log = w->log;
  log.timed(__LINE__, "%6d: Start modify constraint type, time_used = %f\n");
  std::vector<char> dropped(w->n, 0);
  // Must precede the matrix, which leaves out the columns marked in `dropped`.
  slacks_to_inequalities(w, &dropped);
  log.timed(__LINE__, "%6d: End modify constraint type, time_used = %f\n");
  log.line(__LINE__, "number of constraint type change = %d\n", w->type_changes);
  log.flush();
  ZK_CALL(build_working_matrix(w, dropped));
  log.timed(__LINE__, "%6d: Start modifying variable bound, time_used = %f\n");
  // Needs the row view just built, and comes before the folds because may_eliminate reads the
  // bounds passed here.
  gopqsub_singleton_bounds(w->m, w->row_beg.data(), w->row_col.data(), w->row_val.data(),
                           w->rhs.data(), w->row_type.data(), w->quad_row.data(), w->lower.data(),
                           w->upper.data());
  log.timed(__LINE__, "%6d: End modify constraint type, time_used = %f\n");
  log.line(__LINE__, "Start consolidate equality row to objective\n");
  log.flush();
  std::vector<char> folded(w->m, 0);
  fold_into_objective(w, &folded);
  log.timed(__LINE__, "%6d: End consolidate equality row to objective, time_used = %f\n");
  log.line(__LINE__, "qpsub = %d\n", static_cast<int>(w->records.size()));
  log.line(__LINE__, "Start consolidate equality row to inequality row\n");
  log.flush();
  // Shares `folded` with the objective's pass, so an equality used there is not used again here.
  ZK_CALL(fold_into_inequalities(w, &folded));
  log.timed(__LINE__, "%6d: End consolidate equality row to inequality row, time_used = %f\n");
  log.line(__LINE__, "qpsub = %d", static_cast<int>(w->records.size()));
  // Comes last because it relies on the complete records to tell which quadratic equalities have
  // left.
  append_equalities(w);
  log.line(__LINE__, "linear term in triplet format, Annz = %d\n",
           static_cast<int>(w->lin_row.size()));
  log.flush();
  return 0;
}
