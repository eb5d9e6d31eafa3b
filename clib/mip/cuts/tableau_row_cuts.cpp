// The combination of a tableau row's model rows and pool cuts, and its Gomory cuts. A combined
// row sum_r u_r (a_r x + t_r) = sum_r u_r b_r, with t_r = b_r - a_r x the raw slack, holds at
// every point whatever the multipliers; the Gomory rows drop the slacks and hold as >= rows
// because each variant multiplier has the sign of its row's direction.
#include "mip/cuts/tableau_row_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/combined_row_cuts.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/cut_strengthen.h"
#include "mip/cuts/rounding_cut_former.h"
#include "mip/cuts/row_cut_methods.h"
#include "mip/cuts/row_relaxation.h"
#include "mip/cuts/tableau_cut_terms.h"
#include "model/cut_pool.h"

namespace {

// Cut-level bit of the flow path cuts, which a very long row does without.
constexpr int kRowCutBitFlowPath = 0x4;
// Combined rows longer than this skip the covers and the flow path.
constexpr int kVeryLongRow = 2000;
constexpr double kNoBound = 1e28;
constexpr double kInfinite = 1e30;
// Rows of the selective combination that count as short, and the entries beyond which short
// rows are no longer taken.
constexpr int kShortRow = 10;
constexpr int kShortRowEntries = 201;

// One multiplier row as the combination reads it.
struct CombinedRow {
  int sense = 0;  // +1 <=, -1 >=, 0 an equation
  bool takes_part = false;
  bool is_cut = false;
  int length = 0;
  const int *cols = nullptr;  // model rows: stored indices (lmatrix_plain_index)
  const double *vals = nullptr;
  double rhs = 0;
};

// Reads row r (model row below m, pool cut r - m). A model row with kRowTight reads as an
// equation when `tight_is_equation`.
CombinedRow read_row(const TableauRowCall &call, int r, bool tight_is_equation) {
  MipBnbContext *ctx = call.ctx;
  const BbLpData &lp = ctx->lpdata;
  CombinedRow row;
  if (r < lp.row_count) {
    const int sense = lp.row_sense[r];
    if (sense < kSenseGreater) return row;
    const SparseMatrix *rm = lp.row_matrix;
    row.takes_part = true;
    row.sense = tight_is_equation && (lp.row_flags[r] & kRowTight) ? kSenseEqual : sense;
    row.length = rm->start[r + 1] - rm->start[r];
    row.cols = rm->index + rm->start[r];
    row.vals = rm->value + rm->start[r];
    row.rhs = call.ws->row_rhs[r];
    return row;
  }
  int8_t status = 0;
  char sense = 'N';
  int *cols = nullptr;
  double *vals = nullptr;
  cutpool_get_cut(ctx->model, r - lp.row_count, &status, &sense, nullptr, &row.length, &cols, &vals,
                  &row.rhs);
  row.cols = cols;
  row.vals = vals;
  row.is_cut = true;
  row.takes_part = status != 0 && sense != kCutSenseRemoved;
  row.sense = sense == 'G' ? -1 : (sense == 'L' ? 1 : 0);
  return row;
}

int column_of(const CombinedRow &row, int p) {
  return row.is_cut ? row.cols[p] : lmatrix_plain_index(row.cols[p]);
}

bool is_fixed(const TableauRowCall &call, int j) {
  return call.lower[j] == call.ws->upper[j];
}

bool has_integer_slack(const MipBnbContext *ctx, int r) {
  const std::vector<int> &map = ctx->ipdata.int_map;
  const size_t v = static_cast<size_t>(ctx->lpdata.col_count + r);
  return v < map.size() && map[v] >= 0;
}

int pool_size(MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

// The touched columns of a combination: a per-column dense row and the list of marked columns.
struct ColumnList {
  int *marks;
  int *list;
  int count = 0;

  bool touch(int j) {
    if (marks[j]) return false;
    marks[j] = 1;
    list[count++] = j;
    return true;
  }
  // Puts the list in ascending order, by a sort for short lists, else by a scan of the marks,
  // and clears the marks.
  void order(int n) {
    if (count > 999 || 10 * count >= n) {
      int k = 0;
      for (int j = 0; j < n && k < count; ++j)
        if (marks[j]) list[k++] = j;
    } else {
      std::qsort(list, count, sizeof(int), divbandb_cmp_literal_index);
    }
    for (int k = 0; k < count; ++k) marks[list[k]] = 0;
  }
};

// ---- Gomory cuts -----------------------------------------------------------------------------

// One variant row over k columns (coefficients and idx) with its right-hand side and the
// former's scratch.
struct VariantRow {
  double *coefs;
  double rhs;
  const char *tag;
  int sparsen_above;  // drop bound terms beyond this length
};

struct GomoryWork {
  int k = 0;
  int *idx = nullptr;      // the variant rows' columns
  int *cut_idx = nullptr;  // the formed cut's columns, after the removal of zeros
  double *ranges = nullptr, *cut = nullptr, *work = nullptr;
  int work_len = 0;
};

// Undoes the reflection of the columns the shift reflected.
void restore_reflected(const TableauRowCall &call, const GomoryWork &g) {
  const double *upper = call.ws->upper;
  for (int p = 0; p < g.k; ++p) {
    const int j = g.idx[p];
    if (g.ranges[p] >= kNoBound && upper[j] < kNoBound) {
      call.lower[j] = -kInfinite;
      call.x[j] = -call.x[j];
    }
  }
}

// Forms, strengthens and places the cut of one variant row. Returns kTableauTaken (added),
// kTableauCutAdded (a strong cut offered to the held cut), kTableauNothing after a weak cut that
// ends the attempts, or -1 when the row gave no cut worth a look (the next variant follows).
int variant_cut(TableauRowCall *call, const GomoryWork &g, VariantRow row) {
  MipBnbContext *ctx = call->ctx;
  const int n = ctx->lpdata.col_count;
  const double *upper = call->ws->upper;
  const double zero_tol = ctx->settings.zero_tol, c = call->min_violation;
  double shifted_rhs = row.rhs;
  // A column without a finite bound on either side cannot be measured from a bound: the
  // rounding would take it for a fixed one and cut off points where it moves.
  if (!divbandb_shift_to_bounds(ctx, call->lower, upper, call->x, g.ranges, &shifted_rhs, g.k,
                                g.idx, row.coefs, 0, n)) {
    restore_reflected(*call, g);
    return -1;
  }
  double cut_rhs = 0;
  int status = 0;
  divbandb_form_rounding_cut(ctx, nullptr, g.k, row.coefs, call->x, nullptr, call->lower,
                             shifted_rhs, -1, g.ranges, g.cut, &cut_rhs, g.idx, &status,
                             ctx->cuts.cut_small_tol, c, g.work, g.work_len, 1, 0);
  restore_reflected(*call, g);
  if (status == 0) return -1;
  divbandb_shift_row_bounds(-1, ctx->lpdata.row_count, call->lower, upper, &cut_rhs, g.k, g.idx,
                            g.cut, nullptr, ctx->model);
  double v = 0;
  divbandb_cut_violation(g.k, status, g.cut, cut_rhs, call->x, nullptr, call->lower, upper, g.idx,
                         &v, 1, 0, ctx);
  if (v < c / 10) return -1;
  std::copy(g.idx, g.idx + g.k, g.cut_idx);
  double t = v;
  if (cutgen_strengthen_cut(g.k, g.cut, call->x, nullptr, nullptr, &cut_rhs, g.cut_idx, status,
                            ctx->cuts.cut_small_tol, "GMRY", ctx, call->ws, 0))
    divbandb_cut_efficacy(g.k, status, g.cut, cut_rhs, call->x, call->lower, upper, g.cut_idx, &t);
  const int tenth = std::max(10, n / 10);
  if (g.k > row.sparsen_above || g.k > tenth)
    divbandb_drop_bound_terms(ctx, status, &cut_rhs, g.k, g.cut_idx, g.cut, call->x, call->lower,
                              upper, nullptr);
  int i = 0;
  for (int p = 0; p < g.k; ++p) {
    if (!(std::fabs(g.cut[p]) > zero_tol)) continue;
    g.cut_idx[i] = g.cut_idx[p];
    g.cut[i++] = g.cut[p];
  }
  const int many = std::max(50, n / 100), dense = std::min(std::max(100, n / 10), 1000);
  const bool weak = t <= c || (i >= many && t < 0.1);
  if (weak || (call->level_bits & kRowCutBitMir)) {
    if (weak && i >= dense) return kTableauNothing;
    cutgen_check_cut(call->held, status, i, g.cut_idx, g.cut, cut_rhs, "GMRY", t, c, zero_tol,
                     ctx->settings.inttol, call->lower, upper, call->x, nullptr, n, 1, ctx);
    return weak ? kTableauNothing : kTableauCutAdded;
  }
  if (divbandb_add_cut(ctx, call->pool_limit, status, zero_tol, cut_rhs, i, g.cut_idx, g.cut,
                       call->cut_count, 0, nullptr, 1, row.tag) != 1)
    return kTableauNothing;
  call->violation_sum += t;
  call->nonzero_sum += i;
  return kTableauTaken;
}

// ---- The combination -------------------------------------------------------------------------

// The combined row being built over columns and slacks: a dense coefficient per entry index.
struct Combination {
  ColumnList columns;
  double *dense;  // by entry index (n + m + S)
  int *slacks;    // slack entries, in the order they arrived
  int slack_count = 0;
  double rhs = 0;
  long density = 0;

  void add_slack(int v, double u) {
    dense[v] = u;
    slacks[slack_count++] = v;
    ++density;
  }
};

bool is_inequality(const CombinedRow &row, bool selective, const MipBnbContext *ctx, int r) {
  if (row.sense == 0) return false;
  return row.is_cut || !selective || !(ctx->lpdata.row_flags[r] & kRowTight);
}

void add_row(const TableauRowCall &call, Combination *comb, int r, double u, bool selective) {
  const MipBnbContext *ctx = call.ctx;
  const int n = ctx->lpdata.col_count;
  const CombinedRow row = read_row(call, r, false);
  if (!row.takes_part) return;
  if (is_inequality(row, selective, ctx, r) && std::fabs(u) > ctx->settings.zero_tol)
    comb->add_slack(n + r, u);
  comb->rhs += u * row.rhs;
  for (int p = 0; p < row.length; ++p) {
    const int j = column_of(row, p);
    if (!is_fixed(call, j)) {
      if (comb->columns.touch(j)) comb->dense[j] = 0;
      comb->dense[j] += u * row.vals[p];
    } else if (row.is_cut && call.lower[j] != 0) {
      comb->rhs -= u * row.vals[p] * call.lower[j];
    }
  }
  comb->density += row.length;
}

bool row_has_column(const CombinedRow &row, int g) {
  for (int p = 0; p < row.length; ++p)
    if (column_of(row, p) == g) return true;
  return false;
}

bool is_variable_bound_row(const MipBnbContext *ctx, int r) {
  const std::vector<char> &classes = ctx->lpdata.row_class;
  return r < ctx->lpdata.row_count && r < static_cast<int>(classes.size()) &&
         static_cast<unsigned char>(classes[r]) == kRowVariableBound;
}

// The rows of the selective combination: those that hold the candidate column, short cuts and
// variable-bound rows, each with a multiplier above the combination's threshold. Uses marks as
// marks for the rows that hold the column.
void add_selected_rows(const TableauRowCall &call, Combination *comb, int count, const int *rows,
                       const double *multipliers) {
  const int m = call.ctx->lpdata.row_count;
  int holding = 0;
  double total = 0;
  // Behind the column list (entries ints) and the slack list: one mark per multiplier row.
  const int entries = call.ctx->lpdata.col_count + m + pool_size(call.ctx);
  int *chosen = call.ints + 2 * entries;
  for (int k = 0; k < count; ++k) {
    const CombinedRow row = read_row(call, rows[k], true);
    chosen[k] = 0;
    const double u = row.takes_part ? multipliers[k] : 0;
    total += std::fabs(u);
    if (rows[k] < m) {
      if (row.takes_part && row_has_column(row, call.column)) chosen[k] = 1, ++holding;
    } else if (row.length <= kShortRow) {
      ++holding;
      if (row_has_column(row, call.column)) chosen[k] = 1;
    }
  }
  const double threshold = std::max(1e-4, total / (1000.0 * (count + 1)));
  for (int k = 0; k < count; ++k) {
    const CombinedRow row = read_row(call, rows[k], true);
    const double u = row.takes_part ? multipliers[k] : 0;
    if (!(std::fabs(u) > threshold)) continue;
    const long entries = comb->columns.count + comb->slack_count;
    const bool short_row =
        row.length <= kShortRow && holding <= kShortRow && entries < kShortRowEntries;
    if (chosen[k] || short_row || is_variable_bound_row(call.ctx, rows[k]))
      add_row(call, comb, rows[k], u, true);
  }
}

bool all_slacks_integer(const MipBnbContext *ctx, int count, const int *rows) {
  for (int k = 0; k < count; ++k)
    if (!has_integer_slack(ctx, rows[k])) return false;
  return true;
}

}  // namespace

int divbandb_gomory_cuts(TableauRowCall *call, int count, const int *rows,
                         const double *multipliers) {
  MipBnbContext *ctx = call->ctx;
  CutCandidate *plain = call->scratch;
  const int n = ctx->lpdata.col_count;
  plain->sense = 0;
  plain->nnz = 0;
  plain->score = 0;
  plain->rhs = 0;
  if (2 * n >= call->double_room || 2 * n > call->int_room) return kTableauNoRoom;
  const double zero_tol = ctx->settings.zero_tol;
  const double t = std::min(ctx->settings.inttol, 1e-5);
  double *alpha = call->doubles, *beta = call->doubles + n, *u_row = plain->coefs;
  ColumnList columns{call->marks, call->ints};
  double rhs_alpha = 0, rhs_beta = 0;
  for (int k = 0; k < count; ++k) {
    const CombinedRow row = read_row(*call, rows[k], true);
    if (!row.takes_part) continue;
    const double u = multipliers[k];
    double a = 0, b = 0;
    divbandb_variant_multipliers(u, row.sense, t, zero_tol, &a, &b);
    plain->rhs += u * row.rhs;
    rhs_alpha += a * row.rhs;
    rhs_beta += b * row.rhs;
    for (int p = 0; p < row.length; ++p) {
      const int j = column_of(row, p);
      const double v = row.vals[p];
      if (!is_fixed(*call, j)) {
        if (columns.touch(j)) alpha[j] = beta[j] = u_row[j] = 0;
        alpha[j] += a * v;
        beta[j] += b * v;
        u_row[j] += u * v;
      } else if (row.is_cut && call->lower[j] != 0) {
        const double fixed = call->lower[j] * v;
        plain->rhs -= u * fixed;
        rhs_alpha -= a * fixed;
        rhs_beta -= b * fixed;
      }
    }
  }
  if (columns.count == 0) return kTableauNothing;
  columns.order(n);
  GomoryWork g;
  g.idx = call->ints;
  g.cut_idx = call->ints + n;
  double act_alpha = 0, act_beta = 0;
  for (int p = 0; p < columns.count; ++p) {
    const int j = columns.list[p];
    if (std::fabs(u_row[j]) > zero_tol) {
      plain->cols[plain->nnz] = j;
      plain->coefs[plain->nnz++] = u_row[j];
    }
    if (!(std::fabs(alpha[j]) > zero_tol || std::fabs(beta[j]) > zero_tol)) continue;
    g.idx[g.k] = j;
    alpha[g.k] = alpha[j];
    beta[g.k] = beta[j];
    act_alpha += alpha[g.k] * call->x[j];
    act_beta += beta[g.k] * call->x[j];
    ++g.k;
  }
  const double rhs_tol = ctx->cuts.bound_round_tol;
  const int room = call->double_room - 2 * n;
  if (g.k == 0 || 3 * g.k > room) return kTableauNothing;
  g.ranges = call->doubles + 2 * n;
  g.cut = g.ranges + g.k;
  g.work = g.cut + g.k;
  g.work_len = room - 2 * g.k;
  if (act_alpha >= rhs_alpha - rhs_tol) {
    const int r = variant_cut(call, g, VariantRow{alpha, rhs_alpha, "GMRY RU", 50});
    if (r >= 0) return r;
  }
  if (act_beta >= rhs_beta - rhs_tol) {
    const int r = variant_cut(call, g, VariantRow{beta, rhs_beta, "GMRY RD", 100});
    if (r >= 0) return r;
  }
  return kTableauNothing;
}

namespace {

// The areas of a combination: the dense row and the combined row's coefficients (doubles), the
// entry list and the slack list (ints); the room behind them goes to the combined row's cuts.
bool combination_fits(const TableauRowCall &call, int entries, int count) {
  return 3 * entries < call.double_room && 2 * entries + count < call.int_room;
}

Combination start_combination(const TableauRowCall &call, int entries) {
  return Combination{ColumnList{call.marks, call.ints}, call.doubles, call.ints + entries};
}

// Writes the combination's entries above zero_tol to the row: columns ascending, then the slacks
// (whose indices all lie above the columns) in their order.
void finish_combination(const MipBnbContext *ctx, Combination *comb, TableauRow *row) {
  comb->columns.order(ctx->lpdata.col_count);
  int e = 0;
  for (int p = 0; p < comb->columns.count; ++p) {
    const int j = comb->columns.list[p];
    if (!(std::fabs(comb->dense[j]) > ctx->settings.zero_tol)) continue;
    row->idx[e] = j;
    row->coefs[e++] = comb->dense[j];
  }
  for (int p = 0; p < comb->slack_count; ++p) {
    row->idx[e] = comb->slacks[p];
    row->coefs[e++] = comb->dense[comb->slacks[p]];
  }
  row->count = e;
  row->rhs = comb->rhs;
}

// The Gomory cuts' plain combination (the scratch record) with the rows' slack entries behind.
void plain_with_slacks(const TableauRowCall &call, Combination *comb, int count, const int *rows,
                       const double *multipliers, TableauRow *row) {
  const MipBnbContext *ctx = call.ctx;
  const CutCandidate *plain = call.scratch;
  for (int k = 0; k < count; ++k) {
    const CombinedRow r = read_row(call, rows[k], false);
    if (!r.takes_part) continue;
    comb->density += r.length;
    if (is_inequality(r, false, ctx, rows[k]) && std::fabs(multipliers[k]) > ctx->settings.zero_tol)
      comb->add_slack(ctx->lpdata.col_count + rows[k], multipliers[k]);
  }
  int e = 0;
  for (int p = 0; p < plain->nnz; ++p, ++e) {
    row->idx[e] = plain->cols[p];
    row->coefs[e] = plain->coefs[p];
  }
  for (int p = 0; p < comb->slack_count; ++p, ++e) {
    row->idx[e] = comb->slacks[p];
    row->coefs[e] = comb->dense[comb->slacks[p]];
  }
  row->count = e;
  row->rhs = plain->rhs;
}

// Whether the rows' right-hand sides enter the combination through a term beyond
// kRowCutTermLimit (a fixed column's term of a pool cut included): the combined right-hand side
// then keeps its fraction only to the rounding of that term. 1/3 of -299999999993 plus
// 99999999999 came out 3.3333435 for 10/3, and the coefficient cut read the excess as room for
// a second unit, cutting off the optimum by a whole unit; the bound steps and the integrality
// proof read the same noise.
bool rhs_beyond_precision(const TableauRowCall &call, int count, const int *rows,
                          const double *multipliers) {
  for (int k = 0; k < count; ++k) {
    const CombinedRow row = read_row(call, rows[k], false);
    if (!row.takes_part) continue;
    const double u = std::fabs(multipliers[k]);
    if (u * std::fabs(row.rhs) > kRowCutTermLimit) return true;
    if (!row.is_cut) continue;
    for (int p = 0; p < row.length; ++p) {
      const int j = column_of(row, p);
      if (is_fixed(call, j) && u * std::fabs(row.vals[p] * call.lower[j]) > kRowCutTermLimit)
        return true;
    }
  }
  return false;
}

// The combined row's cuts under cut-level bits `bits`, less the covers and the flow path on a
// very long row, however the row was combined.
int combined_cuts_with_bits(TableauRowCall *call, const TableauRow &row, int count, int entries,
                            int bits) {
  const int kept = call->level_bits;
  if (row.count > kVeryLongRow) bits &= ~(kRowCutBitFlowPath | kRowCutBitCovers);
  call->level_bits = bits;
  const int r = divbandb_combined_row_cuts(
      call, row.rhs, 1, row.count, row.idx, row.coefs, 5.0 * row.density / count,
      TableauArea{call->ints + entries, call->int_room - entries, call->doubles + 2 * entries,
                  call->double_room - 2 * entries});
  call->level_bits = kept;
  return r;
}

int entry_count(MipBnbContext *ctx) {
  return ctx->lpdata.col_count + ctx->lpdata.row_count + pool_size(ctx);
}

}  // namespace

int divbandb_combine_tableau_row(TableauRowCall *call, int count, const int *rows,
                                 const double *multipliers, TableauRow *row) {
  const int entries = entry_count(call->ctx);
  if (!combination_fits(*call, entries, count)) return kTableauNoRoom;
  Combination comb = start_combination(*call, entries);
  if (call->attempt == 1)
    add_selected_rows(*call, &comb, count, rows, multipliers);
  else
    for (int k = 0; k < count; ++k) add_row(*call, &comb, rows[k], multipliers[k], false);
  row->idx = call->ints;
  row->coefs = call->doubles + entries;
  row->density = static_cast<double>(comb.density);
  finish_combination(call->ctx, &comb, row);
  return row->count;
}

int divbandb_tableau_row_cuts(TableauRowCall *call, int count, const int *rows,
                              const double *multipliers) {
  if (count == 0) return kTableauNothing;
  MipBnbContext *ctx = call->ctx;
  const int entries = entry_count(ctx);
  if (!combination_fits(*call, entries, count)) return kTableauNoRoom;
  if (rhs_beyond_precision(*call, count, rows, multipliers)) return kTableauNothing;
  int bits = call->level_bits;
  TableauRow row;
  if (call->attempt == 0 && all_slacks_integer(ctx, count, rows)) {
    const int g = divbandb_gomory_cuts(call, count, rows, multipliers);
    const CutCandidate *plain = call->scratch;
    // A held cut is counted when the driver adds it.
    if (g == kTableauTaken) {
      divbandb_count_tableau_cut(call->stats, "GMRY");
      return g;
    }
    if (plain->nnz == 0 && g > 0) return g;
    if (plain->nnz > 0) {
      Combination comb = start_combination(*call, entries);
      row.idx = call->ints;
      row.coefs = call->doubles + entries;
      plain_with_slacks(*call, &comb, count, rows, multipliers, &row);
      row.density = static_cast<double>(comb.density);
      if ((bits & kRowCutBitMir) && g != kTableauNothing) bits = kRowCutBitMir;
      return combined_cuts_with_bits(call, row, count, entries, bits);
    }
  }
  divbandb_combine_tableau_row(call, count, rows, multipliers, &row);
  return combined_cuts_with_bits(call, row, count, entries, bits);
}

int divbandb_count_tableau_cut(CutStatistics *stats, const char *tag) {
  if (!stats || !tag) return 0;
  struct Counter {
    const char *tag;
    uint32_t CutStatistics::*counter;
  };
  static const Counter kCounters[] = {
      {"FLOS", &CutStatistics::flos_basis_cuts}, {"FLOW", &CutStatistics::flow_basis_cuts},
      {"GMRY", &CutStatistics::gomory_cuts},     {"GMRY RU", &CutStatistics::gomory_cuts},
      {"GMRY RD", &CutStatistics::gomory_cuts},  {"MIGC", &CutStatistics::disjun_basis_cuts},
      {"LIFT", &CutStatistics::lift_basis_cuts}, {"COV", &CutStatistics::cover_basis_cuts},
      {"COFR", &CutStatistics::coef_basis_cuts}, {"GCDC", &CutStatistics::gcd_basis_cuts},
  };
  for (const Counter &c : kCounters)
    if (std::strcmp(tag, c.tag) == 0) {
      ++(stats->*c.counter);
      return 1;
    }
  return 0;
}

void divbandb_variant_multipliers(double u, int sense, double t, double zero_tol, double *alpha,

                                  double *beta) {
  const double r = std::round(u);
  const double up = u - t > r ? r + 1 : r;
  const double down = up > u + t ? up - 1 : up;
  if (sense < 0) {
    *alpha = u - down;
    *beta = up - u;
  } else if (sense > 0) {
    *alpha = u - up;
    *beta = down - u;
  } else {
    *alpha = *beta = u;
  }
  if (std::fabs(*alpha) < zero_tol) *alpha = 0;
  if (std::fabs(*beta) < zero_tol) *beta = 0;
}
