// Creation and release of a BbLpData, the objective levels and the from-scratch computation of
// the row activity data (see mipdata/bb_records.h for the representation).
#include "mipdata/bblpdata.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "model/sparse_matrix_model.h"
#include "zunka.h"

namespace {

constexpr int kNoMemory = ZKERR_OUT_OF_MEMORY;
constexpr int kInternal = ZKERR_INTERNAL_ERROR;

// Sizes come from col_count, extra_col_capacity and row_capacity, so those must be set first. An
// array that already exists is left alone, which lets the quadratic, cone and general nonlinear
// steps add their marks one after another.
void ensure_nonlinear_marks(BbLpData *data) {
  if (data->col_flags.empty())
    data->col_flags.assign(data->col_count + data->extra_col_capacity + 1, 0);
  if (data->row_nonlinear.empty()) data->row_nonlinear.assign(data->row_capacity + 1, 0);
}

int count_nonlinear_rows(const BbLpData *data) {
  int count = 0;
  for (int i = 0; i < data->row_count; ++i) count += (data->row_nonlinear[i] & kRowNonlinear) != 0;
  return count;
}

// Each quadratic term names a row and two columns. A negative row stands for the objective, which
// has no entry in row_nonlinear and is counted in obj_nonlinear_terms instead.
int mark_quadratic(SolverModel *model, BbLpData *data, int qc_nz) {
  ensure_nonlinear_marks(data);
  std::vector<int> rows(qc_nz), cols1(qc_nz), cols2(qc_nz);
  std::vector<double> values(qc_nz);
  if (query_qc_data(model, rows.data(), cols1.data(), cols2.data(), values.data()) != 0)
    return kInternal;
  data->quad_terms += qc_nz;
  for (int k = 0; k < qc_nz; ++k) {
    if (rows[k] < 0)
      data->obj_nonlinear_terms += 1;
    else
      data->row_nonlinear[rows[k]] |= kRowNonlinear;
    data->col_flags[cols1[k]] |= kColNonlinear;
    data->col_flags[cols2[k]] |= kColNonlinear;
  }
  data->nonlinear_rows = count_nonlinear_rows(data);
  data->has_nonlinear = 1;
  return 0;
}

// A cone's head (the first member of a quadratic cone, the first two of a rotated one) is marked
// apart from its other members: the cuts treat the two differently.
void mark_cones(SolverModel *model, BbLpData *data, int cone_nz) {
  ensure_nonlinear_marks(data);
  // Sized for the members of all cones together, so any single cone fits; at least one entry keeps
  // the buffer non-empty.
  std::vector<int> members(std::max(cone_nz, 1));
  for (int c = 0; c < data->cone_count; ++c) {
    char type = 0;
    int count = 0;
    // A cone whose query fails is passed over without marks and the rest are still read.
    if (query_cone_data(model, c, &type, &count, members.data()) != 0) continue;
    for (int p = 0; p < count; ++p) {
      bool head = (p == 0 && (type == 'Q' || type == 'R')) || (p == 1 && type == 'R');
      data->col_flags[members[p]] |= kColNonlinear | (head ? kColConeHead : kColConeMember);
      data->cone_members += 1;
    }
  }
  data->has_nonlinear = 1;
}

int mark_nonlinear(SolverModel *model, BbLpData *data, int nlp_nz, int nlp_obj_nz) {
  if (nlp_nz == 0 && nlp_obj_nz == 0) return 0;
  ensure_nonlinear_marks(data);
  // One buffer serves two index kinds: the row indices of a column in the loop, then the column
  // indices of the objective. Hence the larger of the two sizes.
  std::vector<int> rows(std::max(data->col_count, data->row_capacity + 1));
  std::vector<double> values(rows.size());
  for (int j = 0; j < data->col_count; ++j) {
    int count = 0;
    if (query_nlp_column(model, j, &count, rows.data(), values.data()) != 0 || count == 0) continue;
    data->col_flags[j] |= kColNonlinear;
    for (int k = 0; k < count; ++k) data->row_nonlinear[rows[k]] |= kRowNonlinear;
  }
  int count = 0;
  if (nlp_obj_nz > 0 && query_nlp_objective(model, &count, rows.data(), values.data()) == 0)
    for (int k = 0; k < count; ++k) data->col_flags[rows[k]] |= kColNonlinear;
  data->nonlinear_rows += count_nonlinear_rows(data);
  data->obj_nonlinear_terms += nlp_obj_nz;
  data->has_nonlinear = 1;
  return 0;
}

// Whether the column copy starts at slot 0 and every column lists plain row indices in strictly
// increasing order: the transpose of its transpose is then the copy itself.
bool columns_in_row_order(const SparseMatrix *m, int num_cols) {
  // The loop takes start[j + 1] as the end of column j, so the columns are read as lying back to
  // back. The comparison is strict: rows 0, 3, 3 fail just as 0, 3, 1 do, and so does any negative
  // stored index.
  if (num_cols > 0 && m->start[0] != 0) return false;
  for (int j = 0; j < num_cols; ++j) {
    const int begin = m->start[j], end = m->start[j + 1];
    for (int k = begin; k < end; ++k)
      if (m->index[k] < 0 || (k > begin && m->index[k] <= m->index[k - 1])) return false;
  }
  return true;
}

// Both sparse copies: the column loader, then two transposes that leave every column's entries
// in increasing row order without a sort per column. The second is left out when the model's
// columns are in that order already (as a file reader or a generator leaves them).
int build_matrices(SolverModel *model, BbLpData *data, int extra_cols, int extra_nonzeros,
                   int nonlinear_unit) {
  // A failure returns at once with whatever was built still attached to the record;
  // bblpdata_create then releases it.
  if (data->col_count > 0)
    data->col_matrix = lmatrix_load_model_columns(model, extra_cols, data->coef_tol, extra_nonzeros,
                                                  nonlinear_unit, 1, &data->dropped_count);
  else
    data->col_matrix = lmatrix_create(0, extra_cols, extra_nonzeros);
  if (!data->col_matrix) return kNoMemory;
  // The row copy gets the nonzero capacity of the column copy, so room reserved for extra nonzeros
  // exists in both.
  data->row_matrix =
      lmatrix_create(data->row_count, data->row_capacity, data->col_matrix->nz_capacity);
  if (!data->row_matrix) return kNoMemory;
  if (!lmatrix_transpose(data->col_matrix, data->row_matrix)) return kNoMemory;
  // A transpose visits the rows in increasing order and appends to the columns, which is what
  // sorts each column. The row copy must therefore be filled before it is turned back into the
  // column copy.
  if (!columns_in_row_order(data->col_matrix, data->col_count) &&
      !lmatrix_transpose(data->row_matrix, data->col_matrix))
    return kNoMemory;
  data->row_matrix_built = data->col_matrix_built = 1;
  // Taken from the loaded copy, not from the model's own count, because the loader may have
  // dropped entries (dropped_count).
  data->nonzero_count = data->col_matrix->start[data->col_count];
  data->matrices_ready = 1;
  return 0;
}

// Groups the objective magnitudes |c_j| (in single precision) into levels: equal magnitudes
// within the tolerance share a level, columns without a cost take level 0, and the levels
// increase with the magnitude. Integer magnitudes below max(1000, n) are bucketed first so that
// only one column per integer value enters the sort.
void compute_levels(BbLpData *data, double tol) {
  // Example with magnitudes 0, 2, 2, 5: the second 2 follows the first through leader, the sort
  // sees only 2 and 5, and the levels come out as 0, 1, 1, 2, with obj_level_count 3.
  const int n = data->col_count;
  const int buckets = std::max(1000, n);
  std::vector<float> magnitude(n, 0.0f);
  for (int k = 0; k < data->obj_count; ++k)
    magnitude[data->obj_index[k]] = static_cast<float>(std::fabs(data->obj_value[k]));
  std::vector<int> first_with(buckets, -1), leader(n, -1);
  std::vector<std::pair<float, int>> kept;
  // obj_index holds only costs above the tolerance, so fewer entries than columns means at least
  // one column has no cost.
  bool has_zero = n > data->obj_count;
  for (int k = 0; k < data->obj_count; ++k) {
    int j = data->obj_index[k];
    double v = magnitude[j];
    // The 1e-6 lifts a value just under an integer onto it before truncation: 2.9999995 gives 3,
    // not 2.
    int whole = static_cast<int>(std::trunc(v + 1e-6));
    if (std::fabs(v) < 1e8 && std::fabs(whole - v) <= tol && whole < buckets) {
      if (first_with[whole] >= 0) {
        leader[j] = first_with[whole];
        continue;
      }
      first_with[whole] = j;
      kept.emplace_back(static_cast<float>(whole), j);
    } else {
      kept.emplace_back(magnitude[j], j);
    }
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  data->obj_level.assign(n, 0);
  // With a costless column, level 0 is taken by zero and the first real cost opens level 1.
  // Without one, the smallest magnitude itself is the reference and takes level 0, so 2, 2, 5
  // gives 0, 0, 1.
  double ref = has_zero || kept.empty() ? 0.0 : kept.front().first;
  int level = 0;
  for (const auto &[v, j] : kept) {
    // ref moves only when a level opens, so a level cannot drift along a chain of close values.
    // With tol 0.1 and no zero cost, 1.30 and 1.38 share a level, but 1.46 opens the next, being
    // 0.16 from 1.30.
    if (std::fabs(ref - v) > tol) {
      ++level;
      ref = v;
    }
    data->obj_level[j] = level;
  }
  // A leader is always a column that went through the sort, so its level is final here and one
  // step of lookup is enough.
  for (int j = 0; j < n; ++j)
    if (leader[j] >= 0) data->obj_level[j] = data->obj_level[leader[j]];
  data->obj_level_count = level + 1;
  // Counting sort of the columns by level. For levels 0, 1, 1, 2 the prefix sums give start = 0,
  // 1, 3, 4; the last loop advances start as it places columns, which keeps them in increasing
  // index order within a level.
  std::vector<int> start(level + 2, 0);
  for (int j = 0; j < n; ++j) start[data->obj_level[j] + 1] += 1;
  for (int l = 0; l <= level; ++l) start[l + 1] += start[l];
  data->obj_level_order.assign(n, 0);
  for (int j = 0; j < n; ++j) data->obj_level_order[start[data->obj_level[j]]++] = j;
}

int create_record(SolverModel *model, int with_bounds, int with_activity, BbLpData *data,
                  int extra_rows, int extra_cols, int extra_nonzeros, int nonlinear_unit,
                  int with_levels) {
  // This floor applies to the objective costs and levels; the matrix loader gets coef_tol
  // unchanged.
  const double tol = std::max(data->coef_tol, 1e-10);
  int nz = 0, qc_nz = 0, cone_nz = 0, nlp_nz = 0, nlp_obj_nz = 0;
  int rc = query_dimensions(model, &data->col_count, &data->row_count, &data->cone_count, &nz,
                            &qc_nz, &cone_nz, &nlp_nz, &nlp_obj_nz, nullptr, nullptr, nullptr);
  if (rc != 0) return rc;
  const int n = data->col_count, m = data->row_count;
  // Both capacities are set before any marking step, since ensure_nonlinear_marks sizes its arrays
  // by them.
  data->row_capacity = m + extra_rows;
  data->extra_col_capacity = extra_cols;
  if (qc_nz || nlp_nz || nlp_obj_nz)
    model_get_int_param(model, ZK_IPARAM_NLP_CONVEX, &data->convex);
  if (qc_nz > 0 && (rc = mark_quadratic(model, data, qc_nz)) != 0) return rc;
  if (data->cone_count > 0) mark_cones(model, data, cone_nz);

  // The bounds and right-hand sides are read only for a record that keeps its own copy of them.
  std::vector<double> costs(n), rhs(with_bounds ? m : 0), lower(with_bounds ? n : 0),
      upper(with_bounds ? n : 0);
  std::vector<char> types(m + 1, 0);
  if (query_lp_data(model, &data->obj_sense, &data->obj_constant, costs.data(),
                    with_bounds ? rhs.data() : nullptr, types.data(), nullptr, nullptr, nullptr,
                    nullptr, with_bounds ? lower.data() : nullptr,
                    with_bounds ? upper.data() : nullptr) != 0)
    return kInternal;
  if (data->obj_sense == -1) data->obj_sign = -1.0;
  if (with_bounds) {
    data->lower = std::move(lower);
    data->upper = std::move(upper);
    // Extra columns start with both bounds at 0. The right-hand side copy gets no such room and
    // covers the model's rows only.
    data->lower.resize(n + extra_cols, 0.0);
    data->upper.resize(n + extra_cols, 0.0);
    data->rhs = std::move(rhs);
    data->row_type.assign(types.begin(), types.begin() + m);
  }
  // The marking steps may have created col_flags already; assigning again would wipe their marks.
  if (data->col_flags.empty()) data->col_flags.assign(n + extra_cols + 1, 0);
  if (with_levels && data->row_nonlinear.empty())
    data->row_nonlinear.assign(data->row_capacity + 1, 0);

  for (int j = 0; j < n; ++j) {
    double v = std::fabs(costs[j]);
    if (v <= tol) continue;
    data->obj_index.push_back(j);
    data->obj_value.push_back(costs[j]);
    data->obj_max_abs = std::max(data->obj_max_abs, v);
    // Overwritten on each pass, so it ends as the magnitude of the last kept cost in column order,
    // whereas obj_max_abs keeps the largest.
    data->obj_last_abs = v;
  }
  data->obj_count = static_cast<int>(data->obj_index.size());
  data->obj_model = model;

  // This only allocates zeroed arrays. The sums become meaningful once bblpdata_reset_rows or
  // bblpdata_reset_rows_model has run.
  if (with_activity) {
    data->min_finite.assign(data->row_capacity, 0);
    data->max_finite.assign(data->row_capacity, 0);
    data->term_count.assign(data->row_capacity, 0);
    data->update_count.assign(data->row_capacity, 0);
    data->min_residual.assign(data->row_capacity, 0.0);
    data->max_residual.assign(data->row_capacity, 0.0);
  }
  data->row_sense.assign(data->row_capacity, 0);
  data->col_class.assign(n + extra_cols + 1, 0);
  data->row_flags.assign(data->row_capacity + 1, 0);
  data->row_class.assign(data->row_capacity + 1, 0);
  std::copy(types.begin(), types.begin() + m, data->row_class.begin());

  if ((rc = build_matrices(model, data, extra_cols, extra_nonzeros, nonlinear_unit)) != 0)
    return rc;
  if ((rc = mark_nonlinear(model, data, nlp_nz, nlp_obj_nz)) != 0) return rc;
  for (int i = 0; i < m; ++i) {
    char t = data->row_class[i];
    // Any type other than G, L or N is treated as an equality here; row_class keeps the original
    // letter.
    data->row_sense[i] = t == 'G'   ? kSenseGreater
                         : t == 'L' ? kSenseLess
                         : t == 'N' ? kSenseFree
                                    : kSenseEqual;
  }
  if (with_levels) compute_levels(data, tol);
  return 0;
}

// Step shared by both resets: clears the rows' counts, starts the residuals at the right-hand
// side with the slack counted, then adds every column's entries; `max_coef` collects the rows'
// largest absolute coefficients.
void reset_rows(BbLpData *data, const double *rhs, double *max_coef, int first, bool whole_word,
                const double *lower, const double *upper, const int *int_map, const int *int_lower,
                const int *int_upper) {
  constexpr int kOwnBits = kRowStale | kRowIgnored | kRowClassMark | kRowNonlinear | kRowInexact;
  for (int i = first; i < data->row_count; ++i) {
    // The count must drop before the flag is cleared below, or stale_count would go on including
    // rows that are fresh again.
    if (data->row_flags[i] & kRowStale) data->stale_count -= 1;
    data->row_flags[i] = whole_word ? 0 : data->row_flags[i] & ~kOwnBits;
    // The nonlinear bit was just cleared with the others and is restored from row_nonlinear, the
    // lasting source of that mark.
    if (!data->row_nonlinear.empty() && (data->row_nonlinear[i] & kRowNonlinear))
      data->row_flags[i] |= kRowNonlinear;
    data->update_count[i] = 0;
    data->term_count[i] = data->min_finite[i] = data->max_finite[i] = 0;
    // Both callers pass the same array as rhs and max_coef, so the right-hand side has to be read
    // before max_coef[i] is zeroed below. Afterwards that array holds the largest coefficients and
    // the right-hand sides are gone.
    data->min_residual[i] = data->max_residual[i] = rhs[i];
    // The slack of an inequality is one term, finite on one side only: a less row starts with
    // term_count 1, min_finite 1, max_finite 0, a greater row with the last two swapped. Equality
    // and free rows start at 0 throughout.
    if (data->row_sense[i] == kSenseLess || data->row_sense[i] == kSenseGreater) {
      data->term_count[i] = 1;
      (data->row_sense[i] == kSenseLess ? data->min_finite[i] : data->max_finite[i]) = 1;
    }
    max_coef[i] = 0;
  }
  for (int j = 0; j < data->col_count; ++j) {
    BbColumnBounds b = bblpdata_column_bounds(j, lower, upper, int_map, int_lower, int_upper);
    BbColumnEntries col = bblpdata_column_entries(data, j);
    for (int k = 0; k < col.count; ++k) {
      int i = lmatrix_plain_index(col.rows[k]);
      double a = col.values[k];
      // Rows before first keep their sums and must not be added to twice. Free rows collect
      // nothing, so their term count and largest coefficient stay 0.
      if (i < first || a == 0 || data->row_sense[i] == kSenseFree) continue;
      max_coef[i] = std::max(max_coef[i], std::fabs(a));
      bblpdata_add_term(a, b, data->term_count[i], data->min_finite[i], data->min_residual[i],
                        data->max_finite[i], data->max_residual[i]);
    }
  }
}

}  // namespace

int bblpdata_create(SolverModel *model, int with_bounds, int with_activity, BbLpData *data,
                    int extra_rows, int extra_cols, int extra_nonzeros, double coef_tol,
                    int nonlinear_unit, int with_levels) {
  // Releases what the record held, so it must be a valid record on entry. It also resets every
  // field, which is why coef_tol and model are set only afterwards.
  bblpdata_free(data);
  data->coef_tol = coef_tol;
  data->model = model;
  int rc;
  try {
    rc = create_record(model, with_bounds, with_activity, data, extra_rows, extra_cols,
                       extra_nonzeros, nonlinear_unit, with_levels);
  } catch (const std::bad_alloc &) {
    rc = kNoMemory;
  }
  if (rc != 0) bblpdata_free(data);
  return rc;
}

// The matrices are released through their pointers before the assignment overwrites those
// pointers.
void bblpdata_free(BbLpData *data) {
  lmatrix_free(&data->col_matrix);
  lmatrix_free(&data->row_matrix);
  lmatrix_free(&data->full_col_matrix);
  // The record filled again holds other rows: the count goes on from where it stood.
  const unsigned revision = data->row_revision;
  *data = BbLpData{};
  data->row_revision = revision + 1;
}

void bblpdata_free_matrices(BbLpData *data) {
  lmatrix_free(&data->col_matrix);
  lmatrix_free(&data->row_matrix);
  bblpdata_rows_changed(data);
}

void bblpdata_free_rowwise(BbLpData *data) {
  lmatrix_free(&data->row_matrix);
  bblpdata_rows_changed(data);
}

// Loads the row copy only when it is missing and a model is known; returns 0 when there is still
// none afterwards.
int bblpdata_ensure_rowwise(BbLpData *data) {
  if (!data->row_matrix && data->model) {
    data->row_matrix = lmatrix_load_model_rows(data->model, 0, 0, 1, 0.0, 0);
    bblpdata_rows_changed(data);
  }
  return data->row_matrix != nullptr;
}

int bblpdata_reset_rows_model(BbLpData *data, SolverModel *model, double *work, int first,
                              const int *int_map, const int *int_lower, const int *int_upper) {
  // work needs 2 * col_count + row_count doubles: with 3 columns and 2 rows, lower is 0 to 2,
  // upper 3 to 5 and rhs 6 to 7. On success the last part returns the rows' largest coefficients.
  const int n = data->col_count;
  double *lower = work, *upper = work + n, *rhs = work + 2 * n;
  if (query_lp_data(model, nullptr, nullptr, nullptr, rhs, nullptr, nullptr, nullptr, nullptr,
                    nullptr, lower, upper) != 0)
    return 0;
  // Here the whole flag word of each reset row is cleared, while bblpdata_reset_rows clears only
  // the bits listed in kOwnBits and keeps the rest.
  reset_rows(data, rhs, rhs, first, true, lower, upper, int_map, int_lower, int_upper);
  bblpdata_objective_bounds(data, lower, upper, int_map, int_lower, int_upper, nullptr);
  return 1;
}

int bblpdata_reset_rows(BbLpData *data, SolverModel *model, double *rhs_work, int first,
                        const double *lower, const double *upper, const int *int_map,
                        const int *int_lower, const int *int_upper) {
  // Only the right-hand sides come from the model; the bounds are the caller's. When the query
  // fails, 0 is returned before any row is touched.
  if (query_lp_data(model, nullptr, nullptr, nullptr, rhs_work, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr) != 0)
    return 0;
  reset_rows(data, rhs_work, rhs_work, first, false, lower, upper, int_map, int_lower, int_upper);
  // A reset from a later row on concerns only those rows, so the objective's own sums are left as
  // they are.
  if (first == 0)
    bblpdata_objective_bounds(data, lower, upper, int_map, int_lower, int_upper, nullptr);
  return 1;
}
