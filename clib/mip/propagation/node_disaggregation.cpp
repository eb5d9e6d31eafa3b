// Disaggregation of rows at nodes (see node_disaggregation.h).
#include "mip/propagation/node_disaggregation.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/node_pool.h"
#include "mip/propagation/coefficient_tightening.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/row_classes.h"
#include "model/modify.h"
#include "model/solver_model.h"

namespace {

constexpr int kModelRefused = 2015;
constexpr double kSmallestChange = 1e-4;
constexpr int kRowChanged = -1;   // row mark: the row changed in this call
constexpr int kRowInserting = 1;  // row mark: an insertion waits for the row

bool at_root_state(const MipBnbContext *ctx) {
  const int node = ctx->tree.cur_node;
  return node < 0 || node == ctx->tree.root_node || ctx->tree.pool.nodes[node].parent == -1;
}

int row_class_of(const BbLpData &lp, int r) {
  return lp.row_class.empty() ? 0 : static_cast<unsigned char>(lp.row_class[r]);
}

bool is_packing_class(int cls) {
  return cls == kRowSetPacking || cls == kRowSetPackingReversed;
}

void zero_row_duals(MipBnbContext *ctx, int r) {
  RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (r < static_cast<int>(snap.dual.size())) snap.dual[r] = 0;
  if (r < static_cast<int>(snap.ipm_dual.size())) snap.ipm_dual[r] = 0;
}

int move_rhs(MipBnbContext *ctx, int r, double db) {
  if (db == 0) return 0;
  const double b = ctx->node.row_rhs[r] + db;
  if (modify_rhs(ctx->model, 1, &r, &b)) return kModelRefused;
  ctx->node.row_rhs[r] = b;
  if (r < static_cast<int>(ctx->lpdata.rhs.size())) ctx->lpdata.rhs[r] = b;
  return 0;
}

void reclassify(MipBnbContext *ctx, int r, int int_classifier) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  BbSingleRowInput in;
  in.feas_tol = ctx->settings.feas_tol;
  in.match_tol = ctx->settings.zero_tol;
  in.int_map = ip.int_map.empty() ? nullptr : ip.int_map.data();
  in.int_lower = ip.int_lower.data(), in.int_upper = ip.int_upper.data();
  in.lower = ctx->node.col_lower.data(), in.upper = ctx->node.col_upper.data();
  in.rhs = ctx->node.row_rhs.data();
  int infeasible = 0, integral = 0;
  const int cls = int_classifier ? bblpdata_classify_row(&lp, r, in, &infeasible, &integral)
                                 : bblpdata_classify_row_bounded(&lp, r, in, &integral);
  lp.row_class[r] = static_cast<char>(cls > 0 ? cls : kRowMixed);
}

// What every changed row gets: its duals 0, stale sums, no slack cap, its mark, a type that takes
// part in the relaxation, and its class anew.
int finish_changed_row(MipBnbContext *ctx, int r, int *row_work, int int_classifier) {
  BbLpData &lp = ctx->lpdata;
  bblpdata_rows_changed(&lp);
  zero_row_duals(ctx, r);
  bblpdata_mark_stale(&lp, r);
  std::vector<double> &cap = ctx->structure.row_slack_cap;
  if (r < static_cast<int>(cap.size())) cap[r] = kStoredInfinity;
  row_work[r] = kRowChanged;
  if (ctx->model->con_types[r] == 'N') {
    const char type = lp.row_sense[r] == kSenseLess ? 'L' : 'G';
    if (modify_constraint_types(ctx->model, 1, &r, &type)) return kModelRefused;
  }
  reclassify(ctx, r, int_classifier);
  return 0;
}

// The entry of column c in row r of the row-wise copy, -1 when the row has none.
int row_entry(const SparseMatrix *rows, int r, int c) {
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
    if (lmatrix_plain_index(rows->index[e]) == c) return e;
  return -1;
}

struct DisaggState {
  MipBnbContext *ctx;
  int *row_work;
  int *col_work;
  int int_classifier;
  DisaggregationOutcome *out;
  int inserts = 0;
  int removed = 0;
  bool changed = false;
};

// A candidate on a coefficient the row holds at entry e. Returns 0 or 2015.
int change_coefficient(DisaggState *s, const DisaggCandidate &d, int e) {
  MipBnbContext *ctx = s->ctx;
  SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int r = d.row, c = d.column;
  const double a = rows->value[e], n = a + d.coef_change;
  zero_row_duals(ctx, r);
  const double zt = ctx->settings.zero_tol;
  if (std::fabs(n) < zt) {
    rows->value[e] = 0;
    ++s->removed;
    if (int rc = move_rhs(ctx, r, d.rhs_change)) return rc;
    if (modify_delete_entries(ctx->model, c, 1, &r)) return kModelRefused;
    ++s->out->coefs_removed, ++s->out->coefs_changed;
  } else if (std::fabs(n) > kSmallestChange &&
             std::fabs(d.coef_change) > (std::fabs(a) + 1) * 1e-5) {
    rows->value[e] = n;
    if (int rc = move_rhs(ctx, r, d.rhs_change)) return rc;
    if (bandb_set_column_coefficients(ctx, c, 1, &r, &n, 1)) return kModelRefused;
    ++s->out->coefs_changed;
  } else {
    return 0;
  }
  s->changed = true;
  return finish_changed_row(ctx, r, s->row_work, s->int_classifier);
}

// One candidate in the first pass; an insertion is kept at cands[s->inserts].
int apply_candidate(DisaggState *s, DisaggCandidate *cands, const DisaggCandidate &d) {
  MipBnbContext *ctx = s->ctx;
  const BbLpData &lp = ctx->lpdata;
  const int r = d.row;
  if (s->row_work[r] != 0 || lp.row_sense[r] == kSenseFree) return 0;
  if (std::fabs(d.coef_change) < ctx->settings.zero_tol) {
    if (std::fabs(d.rhs_change) <= ctx->settings.feas_tol) return 0;
    if (int rc = move_rhs(ctx, r, d.rhs_change)) return rc;
    s->changed = true;
    return finish_changed_row(ctx, r, s->row_work, s->int_classifier);
  }
  if (std::fabs(d.coef_change) <= kSmallestChange || row_class_of(lp, r) == kRowVariableBound)
    return 0;
  const int e = row_entry(lp.row_matrix, r, d.column);
  if (e >= 0) return change_coefficient(s, d, e);
  s->row_work[r] = kRowInserting;
  ++s->col_work[d.column];
  cands[s->inserts++] = d;
  return 0;
}

// Room for the insertions in both sparse copies and the model's columns; false when any of them
// cannot grow (nothing is inserted then).
bool make_room(DisaggState *s) {
  MipBnbContext *ctx = s->ctx;
  BbLpData &lp = ctx->lpdata;
  SparseMatrix *rows = lp.row_matrix, *cols = lp.col_matrix;
  if (!lmatrix_resize_nnz(rows, rows->start[rows->num_vectors] + s->inserts)) return false;
  if (cols && !lmatrix_resize_nnz(cols, cols->start[cols->num_vectors] + s->inserts)) return false;
  return modify_reserve_column_space(ctx->model, s->col_work) == 0;
}

// Moves the rows of the row-wise copy apart so that each row with insertions ends in its free
// slots (cands sorted by row).
void open_row_slots(SparseMatrix *rows, const DisaggCandidate *cands, int k) {
  int listed = k - 1, at_or_after = 0;
  int old_next = rows->start[rows->num_vectors];
  rows->start[rows->num_vectors] = old_next + k;
  for (int r = rows->num_vectors - 1; r >= 0; --r) {
    while (listed >= 0 && cands[listed].row == r) --listed, ++at_or_after;
    const int old_start = rows->start[r], len = old_next - old_start;
    const int new_start = old_start + k - at_or_after;
    for (int i = len - 1; i >= 0 && new_start != old_start; --i) {
      rows->index[new_start + i] = rows->index[old_start + i];
      rows->value[new_start + i] = rows->value[old_start + i];
    }
    rows->start[r] = new_start;
    old_next = old_start;
  }
}

// Inserts (c, a) into row r, whose used entries are start[r] .. start[r] + len - 1, keeping the
// columns ascending.
void insert_entry(SparseMatrix *rows, int r, int len, int c, double a) {
  const int b = rows->start[r];
  int pos = b + len;
  while (pos > b && lmatrix_plain_index(rows->index[pos - 1]) > c) {
    rows->index[pos] = rows->index[pos - 1];
    rows->value[pos] = rows->value[pos - 1];
    --pos;
  }
  rows->index[pos] = c;
  rows->value[pos] = a;
}

// The insertions, row by row; the (column, row) pairs of rows that became set-packing rows are
// kept at the front of cands. Returns 0 or 2015.
int insert_coefficients(DisaggState *s, DisaggCandidate *cands, int *packing_count) {
  MipBnbContext *ctx = s->ctx;
  SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int k = s->inserts;
  std::stable_sort(cands, cands + k, [](const DisaggCandidate &a, const DisaggCandidate &b) {
    return a.row < b.row;
  });
  open_row_slots(rows, cands, k);
  *packing_count = 0;
  for (int q = 0; q < k;) {
    const int r = cands[q].row, first = q;
    int last = q;
    while (last < k && cands[last].row == r) ++last;
    int len = rows->start[r + 1] - rows->start[r] - (last - first);
    for (; q < last; ++q) {
      const DisaggCandidate d = cands[q];
      insert_entry(rows, r, len++, d.column, d.coef_change);
      if (int rc = move_rhs(ctx, r, d.rhs_change)) return rc;
      if (bandb_set_column_coefficients(ctx, d.column, 1, &r, &d.coef_change, 0))
        return kModelRefused;
      ++s->out->coefs_changed;
    }
    s->changed = true;
    if (int rc = finish_changed_row(ctx, r, s->row_work, s->int_classifier)) return rc;
    if (!is_packing_class(row_class_of(ctx->lpdata, r))) continue;
    // Earlier rows' entries are behind the packing list already, so the copy never overtakes.
    for (int p = first; p < last; ++p) cands[(*packing_count)++] = cands[p];
  }
  return 0;
}

// Both copies agree again: removed entries leave the row-wise copy, the column-wise copy is its
// transpose.
void rebuild_copies(MipBnbContext *ctx, int inserted, int removed) {
  BbLpData &lp = ctx->lpdata;
  if (inserted || removed) bblpdata_rows_changed(&lp);
  if (removed) lmatrix_compress(lp.row_matrix);
  lp.nonzero_count += inserted - removed;
  if (lp.col_matrix && (inserted || removed)) lmatrix_transpose(lp.row_matrix, lp.col_matrix);
}

// ---- set-packing rows that a changed one contains --------------------------------------------

bool is_free_column(const MipBnbContext *ctx, int k) {
  return ctx->node.col_lower[k] != ctx->node.col_upper[k];
}

int packing_orientation(int cls) {
  return cls == kRowSetPackingReversed ? -1 : 1;
}

bool eligible_packing_row(const BbLpData &lp, int r) {
  return lp.row_sense[r] != kSenseFree && is_packing_class(row_class_of(lp, r));
}

// Marks the free columns of r1 with +-(position + 1) by orientation; the number marked.
int mark_row(MipBnbContext *ctx, int r1, int *col_work, bool clear) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int o = packing_orientation(row_class_of(ctx->lpdata, r1));
  int marked = 0;
  for (int e = rows->start[r1]; e < rows->start[r1 + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (!is_free_column(ctx, k)) continue;
    const int pos = e - rows->start[r1] + 1;
    col_work[k] = clear ? 0 : (rows->value[e] * o >= 0 ? pos : -pos);
    ++marked;
  }
  return marked;
}

// Whether every free column of r2 lies in the marked row with the same orientation; *matches
// receives their number.
bool contained_in_marked(const MipBnbContext *ctx, int r2, const int *col_work, int *matches) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int o = packing_orientation(row_class_of(ctx->lpdata, r2));
  *matches = 0;
  for (int e = rows->start[r2]; e < rows->start[r2 + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (!is_free_column(ctx, k)) continue;
    const int m = col_work[k];
    if (m == 0 || (m > 0) != (rows->value[e] * o >= 0)) return false;
    ++*matches;
  }
  return true;
}

// Row d leaves the relaxation in favour of row k: a free row for the solver and the row data,
// and the set-packing marks of its columns name k.
int drop_row(DisaggState *s, int d, int k) {
  MipBnbContext *ctx = s->ctx;
  BbLpData &lp = ctx->lpdata;
  lp.row_sense[d] = kSenseFree;
  bblpdata_rows_changed(&lp);
  lp.row_class[d] = kRowSkipped;
  lp.row_flags[d] |= kRowIgnored;
  const char type = 'N';
  if (modify_constraint_types(ctx->model, 1, &d, &type)) return kModelRefused;
  std::vector<int> &pack = ctx->branch.col_pack_row;
  const SparseMatrix *rows = lp.row_matrix;
  for (int e = rows->start[d]; e < rows->start[d + 1] && !pack.empty(); ++e) {
    int &code = pack[lmatrix_plain_index(rows->index[e])];
    if (code == d + 1 || code == -(d + 1)) code = code > 0 ? k + 1 : -(k + 1);
  }
  ++s->out->rows_dropped;
  return 0;
}

int row_length(const BbLpData &lp, int r) {
  return lp.term_count[r] - std::abs(lp.row_sense[r]);
}

// Compares packing row r1 of column c with the other packing rows of c. Returns 0 or 2015.
int drop_rows_within(DisaggState *s, int c, int r1, const int *named) {
  MipBnbContext *ctx = s->ctx;
  const BbLpData &lp = ctx->lpdata;
  const int u1 = mark_row(ctx, r1, s->col_work, false);
  const BbColumnEntries col = bblpdata_column_entries(&lp, c);
  int rc = 0;
  for (int q = 0; q < col.count && !rc; ++q) {
    const int r2 = lmatrix_plain_index(col.rows[q]);
    if (r2 == r1 || !eligible_packing_row(lp, r2) || (!named[r1] && !named[r2])) continue;
    if (!eligible_packing_row(lp, r1)) break;
    if (row_length(lp, r2) > row_length(lp, r1)) continue;
    int matches = 0;
    if (!contained_in_marked(ctx, r2, s->col_work, &matches)) continue;
    if (lp.row_sense[r2] != kSenseEqual) {
      rc = drop_row(s, r2, r1);
    } else if (matches == u1 && lp.row_sense[r1] != kSenseEqual) {
      rc = drop_row(s, r1, r2);
      break;
    } else if (matches == u1) {
      rc = drop_row(s, r2, r1);
    }
  }
  mark_row(ctx, r1, s->col_work, true);
  return rc;
}

// The rows that became set-packing rows (pairs at the front of cands) against the other
// set-packing rows of their columns. Returns 0 or 2015.
int drop_dominated_packing_rows(DisaggState *s, DisaggCandidate *cands, int packing_count) {
  MipBnbContext *ctx = s->ctx;
  const BbLpData &lp = ctx->lpdata;
  std::fill(s->row_work, s->row_work + lp.row_count, 0);
  std::fill(s->col_work, s->col_work + lp.col_count, 0);
  int kept = 0;
  for (int q = 0; q < packing_count; ++q) {
    ++s->row_work[cands[q].row];
    if (s->col_work[cands[q].column]) continue;
    s->col_work[cands[q].column] = 1;
    cands[kept++] = cands[q];
  }
  for (int q = 0; q < kept; ++q) s->col_work[cands[q].column] = 0;
  for (int q = 0; q < kept; ++q) {
    const int c = cands[q].column;
    const BbColumnEntries col = bblpdata_column_entries(&lp, c);
    for (int t = 0; t < col.count; ++t) {
      const int r1 = lmatrix_plain_index(col.rows[t]);
      if (!eligible_packing_row(lp, r1)) continue;
      if (int rc = drop_rows_within(s, c, r1, s->row_work)) return rc;
    }
  }
  return 0;
}

void drop_fixed_candidates(const MipBnbContext *ctx, int *count, DisaggCandidate *cands) {
  int kept = 0;
  for (int q = 0; q < *count; ++q)
    if (ctx->model->lower[cands[q].column] != ctx->model->upper[cands[q].column])
      cands[kept++] = cands[q];
  *count = kept;
}

void recompute_changed_rows(MipBnbContext *ctx, const int *row_work) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  for (int r = 0; r < lp.row_count; ++r)
    if (row_work[r] == kRowChanged)
      bblpdata_recompute_row(&lp, ctx->node.row_rhs.data(), ctx->node.col_lower.data(),
                             ctx->node.col_upper.data(),
                             ip.int_map.empty() ? nullptr : ip.int_map.data(), ip.int_lower.data(),
                             ip.int_upper.data(), r, nullptr);
}

int disaggregate(DisaggState *s, int count, DisaggCandidate *cands) {
  MipBnbContext *ctx = s->ctx;
  for (int q = 0; q < count; ++q)
    if (int rc = apply_candidate(s, cands, cands[q])) return rc;
  int packing_count = 0, inserted = 0;
  if (s->inserts > 0 && make_room(s)) {
    if (int rc = insert_coefficients(s, cands, &packing_count)) return rc;
    inserted = s->inserts;
  }
  rebuild_copies(ctx, inserted, s->removed);
  recompute_changed_rows(ctx, s->row_work);
  if (packing_count == 0) return 0;
  return drop_dominated_packing_rows(s, cands, packing_count);
}

}  // namespace

int bandb_disaggregate_rows(MipBnbContext *ctx, int count, DisaggCandidate *cands, int *row_work,
                            int *col_work, int int_classifier, int from_global_bounds,
                            DisaggregationOutcome *out) {
  *out = DisaggregationOutcome{};
  if (count <= 0 || !ctx->lpdata.row_matrix) return 0;
  if (!from_global_bounds && !at_root_state(ctx)) return 0;
  std::fill(row_work, row_work + ctx->lpdata.row_count, 0);
  std::fill(col_work, col_work + ctx->lpdata.col_count, 0);
  drop_fixed_candidates(ctx, &count, cands);
  DisaggState s{ctx, row_work, col_work, int_classifier, out};
  out->error = disaggregate(&s, count, cands);
  return s.changed ? 1 : 0;
}
