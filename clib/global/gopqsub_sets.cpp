/*
 * Turns semicontinuous columns and sets into rows with binaries, in two passes over the model: one
 * adds up rows, columns and nonzeros, the other writes them. Both passes pick a set's formulation
 * through the same classifier, so the counts match what is written only while the two switches and
 * the write functions stay in step. In the second pass one writer object carries the next free
 * row, column and triplet position from structure to structure, semicontinuous columns first, then
 * sets in model order.
 */
#include "global/gopqsub_sets.h"

#include <algorithm>

#include "mip/context/mip_params.h"
#include "model/solver_model.h"

namespace {

enum class SetForm { kSkip, kAdjacentPairs, kBinaryMembers, kIndicators };

SetForm form_of(const SolverModel *model, int k) {
  const int type = model->set_types[k];
  const int a = model->set_len[k];
  const int card = model->set_card ? model->set_card[k] : 0;
  // Tested first, so only a type 2 set of one or two members reaches the last line: two give
  // kIndicators, one gives kSkip.
  if (type == 2 && a > 2) return SetForm::kAdjacentPairs;
  if (type == 3) return a >= 2 ? SetForm::kBinaryMembers : SetForm::kSkip;
  if (type == 4) {
    if (card >= a) return SetForm::kSkip;
    return a >= 2 || (a == 1 && card == 0) ? SetForm::kIndicators : SetForm::kSkip;
  }
  return a >= 2 ? SetForm::kIndicators : SetForm::kSkip;
}

// Writes entries and rows from the current positions on.
struct SetRowWriter {
  const SolverModel *model;
  int row;
  int col;
  int32_t *t_rows;
  int32_t *t_cols;
  double *t_vals;
  double *rhs;
  char *row_types;
  char *col_types;
  int nz = 0;

  // Caps a huge upper bound at the big-M: with M = 1000, a bound of 10 stays 10 and one of 1e20
  // becomes 1000.
  double big_m(double u) const { return std::min(model->mip_params->mip_lbigm, u); }
  double big_m_below(double l) const { return std::max(-model->mip_params->mip_lbigm, l); }
  bool may_be_negative(int x) const { return model->lower[x] < 0.0; }
  int new_binary() {
    col_types[col] = 'B';
    return col++;
  }
  void entry(int j, double v) {
    t_rows[nz] = row;
    t_cols[nz] = j;
    t_vals[nz++] = v;
  }
  // Closes the row that the preceding entry calls filled; those calls use the current row number,
  // so a row's entries must come before this.
  void end_row(char type, double right) {
    row_types[row] = type;
    rhs[row++] = right;
  }
};

// With activation bound 2 and upper bound 10, z = 0 leaves x >= 0 and x <= 0, while z = 1 gives 2
// <= x <= 10.
void write_semicontinuous(SetRowWriter *w, int i) {
  const int x = w->model->semicont_cols[i];
  const int z = w->new_binary();
  w->entry(x, 1.0);
  w->entry(z, -w->model->semicont_lower[i]);
  w->end_row('G', 0.0);
  w->entry(x, 1.0);
  w->entry(z, -w->big_m(w->model->upper[x]));
  w->end_row('L', 0.0);
}

void write_adjacent_pairs(SetRowWriter *w, const int32_t *x, int a) {
  const double *u = w->model->upper;
  const int z0 = w->col;
  // Allocated together so that pair k has column z0 + k, the index the rows below rely on.
  for (int k = 0; k < a - 1; ++k) w->new_binary();
  const double *l = w->model->lower;
  // One binary serves both members of a pair, so its coefficient must cover the larger bound.
  // Uppers 4, 9, 2 under a larger M give c = 9, 9; z_0 = 1 then allows the first two members and
  // holds the third at <= 0.
  auto c = [&](int k) { return w->big_m(std::max(u[x[k]], u[x[k + 1]])); };
  auto d = [&](int k) { return w->big_m_below(std::min(l[x[k]], l[x[k + 1]])); };
  for (int k = 0; k < a; ++k) {
    w->entry(x[k], 1.0);
    if (k > 0) w->entry(z0 + k - 1, -c(k - 1));
    if (k < a - 1) w->entry(z0 + k, -c(k));
    w->end_row('L', 0.0);
    if (!w->may_be_negative(x[k])) continue;
    w->entry(x[k], 1.0);
    if (k > 0) w->entry(z0 + k - 1, -d(k - 1));
    if (k < a - 1) w->entry(z0 + k, -d(k));
    w->end_row('G', 0.0);
  }
  for (int k = 0; k < a - 1; ++k) w->entry(z0 + k, 1.0);
  w->end_row('L', 1.0);
}

void write_binary_members(SetRowWriter *w, const int32_t *x, int a) {
  for (int k = 0; k < a; ++k) {
    // Retypes the member's existing column, so this form takes no new column and the counting pass
    // adds none.
    w->col_types[x[k]] = 'B';
    w->entry(x[k], 1.0);
  }
  w->end_row('L', 1.0);
}

void write_indicators(SetRowWriter *w, const int32_t *x, int a, double limit) {
  // Nothing else takes a column inside the loop, so the binaries are consecutive and the sum row
  // can address them as z0 + k.
  const int z0 = w->col;
  for (int k = 0; k < a; ++k) {
    const int z = w->new_binary();
    w->entry(x[k], 1.0);
    w->entry(z, -w->big_m(w->model->upper[x[k]]));
    w->end_row('L', 0.0);
    if (!w->may_be_negative(x[k])) continue;
    w->entry(x[k], 1.0);
    w->entry(z, -w->big_m_below(w->model->lower[x[k]]));
    w->end_row('G', 0.0);
  }
  for (int k = 0; k < a; ++k) w->entry(z0 + k, 1.0);
  w->end_row('L', limit);
}

double indicator_limit(const SolverModel *model, int k) {
  switch (model->set_types[k]) {
    case 1:
      return 1.0;
    case 2:
      // At most two members get here, so the row never binds. For type 4 with one member and
      // cardinality 0, the limit 0 forces z, and with it x, to 0.
      return model->set_len[k];
    default:
      return model->set_card[k];
  }
}

// The rows and entries that hold the members of a set that may be negative from below.
void count_lower_rows(const SolverModel *model, const int32_t *x, int a, bool pairs, int *rows,
                      int *nnz) {
  for (int k = 0; k < a; ++k) {
    if (model->lower[x[k]] >= 0.0) continue;
    *rows += 1;
    *nnz += pairs ? 1 + (k > 0) + (k < a - 1) : 2;
  }
}

}  // namespace

void gopqsub_count_set_rows(const SolverModel *model, int *rows, int *cols, int *nnz) {
  *rows = 2 * model->num_semicont;
  *cols = model->num_semicont;
  *nnz = 4 * model->num_semicont;
  for (int k = 0; k < model->num_sets; ++k) {
    const int a = model->set_len[k];
    const int32_t *x = model->set_cols + model->set_begin[k];
    switch (form_of(model, k)) {
      case SetForm::kAdjacentPairs:
        *rows += a + 1;
        *cols += a - 1;
        *nnz += 4 * a - 3;
        // Adds to the totals above. Four members, one inner one with a negative lower bound, give
        // 5 + 1 rows, 3 columns and 13 + 3 entries.
        count_lower_rows(model, x, a, true, rows, nnz);
        break;
      case SetForm::kBinaryMembers:
        *rows += 1;
        *nnz += a;
        break;
      case SetForm::kIndicators:
        *rows += a + 1;
        *cols += a;
        *nnz += 3 * a;
        count_lower_rows(model, x, a, false, rows, nnz);
        break;
      case SetForm::kSkip:
        break;
    }
  }
}

void gopqsub_write_set_rows(const SolverModel *model, int first_row, int first_col, int32_t *t_rows,
                            int32_t *t_cols, double *t_vals, double *rhs, char *row_types,
                            char *col_types) {
  // The braces fill the fields in declaration order; nz is left out and starts at 0, unlike row
  // and col.
  SetRowWriter w{model, first_row, first_col, t_rows, t_cols, t_vals, rhs, row_types, col_types};
  for (int i = 0; i < model->num_semicont; ++i) write_semicontinuous(&w, i);
  for (int k = 0; k < model->num_sets; ++k) {
    const int32_t *x = model->set_cols + model->set_begin[k];
    const int a = model->set_len[k];
    switch (form_of(model, k)) {
      case SetForm::kAdjacentPairs:
        write_adjacent_pairs(&w, x, a);
        break;
      case SetForm::kBinaryMembers:
        write_binary_members(&w, x, a);
        break;
      case SetForm::kIndicators:
        write_indicators(&w, x, a, indicator_limit(model, k));
        break;
      case SetForm::kSkip:
        break;
    }
  }
}
