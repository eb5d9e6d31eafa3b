#include "mippresolve/mip_nonlinear_rows.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/error_path.h"
#include "core/sparse_matrix.h"
#include "mipdata/bb_records.h"
#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_records.h"
#include "model/query_model.h"
#include "model/solver_model.h"

namespace {

int column_end(const SolverModel *m, int j) {
  return m->col_len ? m->col_begin[j] + m->col_len[j] : m->col_begin[j + 1];
}

int sense_of(char type) {
  switch (type) {
    case 'E':
      return kSenseEqual;
    case 'L':
      return kSenseLess;
    case 'G':
      return kSenseGreater;
    default:
      return kSenseFree;
  }
}

bool close(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

bool kept(const MipPresolveContext &ctx, int j) {
  return ctx.col_status[j] >= 0;
}

bool fixed(const MipPresolveContext &ctx, int j) {
  return ctx.lower[j] == ctx.upper[j];
}

// The presolve's entries of row i by column, duplicates summed, zeros left out.
std::vector<std::pair<int, double>> presolve_row(const BbLpData &lp, int i) {
  const SparseMatrix *rw = lp.row_matrix;
  std::vector<std::pair<int, double>> row;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0) row.emplace_back(rw->index[p], rw->value[p]);
  std::sort(row.begin(), row.end());
  std::vector<std::pair<int, double>> merged;
  for (const auto &e : row) {
    if (!merged.empty() && merged.back().first == e.first)
      merged.back().second += e.second;
    else
      merged.push_back(e);
  }
  return merged;
}

// The presolve's copy holds 1 at a nonlinear entry whose coefficient is zero.
bool same_entry(const CallerNonlinearRows::Entry &e, double value) {
  return close(value, e.value) || (e.nonlinear && e.value == 0 && value == 1.0);
}

// Row i of the caller, nonlinear: kept with its sense, its coefficients on the kept columns
// unchanged, every column it lost fixed, no column the presolve added.
bool row_unchanged(const CallerNonlinearRows &caller, const SolverModel *model,
                   const MipPresolveContext &ctx, int i, const std::vector<int> &row_new) {
  const BbLpData &lp = *ctx.lp;
  if (row_new[i] < 0 || lp.row_sense[i] != sense_of(model->con_types[i])) return false;
  const auto &entries = caller.rows[i];
  const auto ours = presolve_row(lp, i);
  size_t e = 0;
  for (const auto &[j, value] : ours) {
    if (j >= model->num_cols) return false;
    while (e < entries.size() && entries[e].col < j) ++e;
    const bool listed = e < entries.size() && entries[e].col == j;
    if (kept(ctx, j) ? !(listed && same_entry(entries[e], value)) : !fixed(ctx, j)) return false;
  }
  size_t o = 0;
  for (const auto &entry : entries) {
    if (entry.value == 0 && !entry.nonlinear) continue;
    const int j = entry.col;
    if (!kept(ctx, j)) {
      if (!fixed(ctx, j)) return false;
      continue;
    }
    while (o < ours.size() && ours[o].first < j) ++o;
    if (o == ours.size() || ours[o].first != j) return false;
  }
  return true;
}

// Whether the presolved bounds of column j are the caller's, an integer column's rounded inward.
// The passes' dual arguments (a column pushed to a bound its rows and cost do not resist) read the
// nonlinear rows as absent: a bound they give a column of the caller's functions is not to be
// trusted, and one that bound propagation over the linear rows gives cannot be told from it.
bool bounds_kept(const SolverModel *model, const MipPresolveContext &ctx, int j) {
  const bool integer = model->var_types && model->var_types[j] != 'C';
  double lower = model->lower[j], upper = model->upper[j];
  if (integer && lower > -1e30) lower = std::ceil(lower - 1e-6);
  if (integer && upper < 1e30) upper = std::floor(upper + 1e-6);
  return ctx.lower[j] <= lower && ctx.upper[j] >= upper;
}

// Whether a record shifts, scales, transforms, merges or aggregates a column the caller's
// functions hold.
bool transforms_touched(const PresolveStack &stack, const std::vector<char> &touched) {
  const auto holds = [&](int h) {
    const int j = h < 0 ? ~h : h;
    return j < static_cast<int>(touched.size()) && touched[j];
  };
  int ti = stack.int_top;
  while (ti > 0) {
    int ni = 0, nd = 0;
    if (!mippre_record_size(stack.int_items, ti, &ni, &nd) || ni > ti) return true;
    const int32_t *ints = stack.int_items + ti - ni;
    switch (ints[ni - 1]) {
      case kMipRecShift:
      case kMipRecTransform:
      case kMipRecScale:
        if (holds(ints[0])) return true;
        break;
      case kMipRecMerged:
        if (holds(ints[0]) || holds(ints[1]) || holds(ints[2])) return true;
        break;
      case kMipRecAggregate:
        for (int k = 0; k < ints[ni - 2]; ++k) {
          const int literal = ints[2 * k + 1];
          if (holds(ints[2 * k]) || (literal != 0 && holds(std::abs(literal) - 1))) return true;
        }
        break;
      default:
        break;
    }
    ti -= ni;
  }
  return false;
}

}  // namespace

int mippre_read_nonlinear_rows(SolverModel *model, CallerNonlinearRows *out) {
  const int m = model->num_rows, n = model->num_cols;
  out->rows.assign(m, {});
  out->nonlinear_row.assign(m, 0);
  out->touched.assign(n, 0);
  std::vector<int> found(std::max(m, 1));
  std::vector<std::vector<int>> nonlinear_rows_of(n);
  for (int j = 0; j < n; ++j) {
    int count = 0;
    ZK_CALL(query_nlp_column(model, j, &count, found.data(), nullptr));
    nonlinear_rows_of[j].assign(found.begin(), found.begin() + count);
    for (int t = 0; t < count; ++t) out->nonlinear_row[found[t]] = 1;
    if (count > 0) out->touched[j] = 1;
  }
  for (int t = 0; t < model->nlp_obj_nz; ++t) out->touched[model->nlp_obj_cols[t]] = 1;
  for (int j = 0; j < n; ++j) {
    for (int p = model->col_begin[j]; p < column_end(model, j); ++p) {
      const int i = model->a_rows[p];
      if (!out->nonlinear_row[i]) continue;
      const auto &nl = nonlinear_rows_of[j];
      const bool nonlinear = std::find(nl.begin(), nl.end(), i) != nl.end();
      out->rows[i].push_back({j, model->a_values[p], nonlinear});
      out->touched[j] = 1;
    }
  }
  return 0;
}

bool mippre_nonlinear_reducible(const CallerNonlinearRows &caller, const SolverModel *model,
                                const MipPresolveContext &ctx, const PresolveStack &stack,
                                const std::vector<int> &row_new) {
  for (int i = 0; i < model->num_rows; ++i)
    if (caller.nonlinear_row[i] && !row_unchanged(caller, model, ctx, i, row_new)) return false;
  for (int j = 0; j < model->num_cols; ++j)
    if (caller.touched[j] && (!bounds_kept(model, ctx, j) || (!kept(ctx, j) && !fixed(ctx, j))))
      return false;
  return !transforms_touched(stack, caller.touched);
}
