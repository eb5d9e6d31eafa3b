// Correlation induction: each sampler receives a permutation of its own values whose rank order
// follows scores transformed from the sample correlation to a target correlation; and the
// repair of a correlation matrix that cannot be factorized.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "core/dense_linalg.h"
#include "core/error_path.h"
#include "dispatch/optimize.h"
#include "model/param_access.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "nlp/code_loader.h"
#include "sampling/checkq.h"
#include "sampling/correlation.h"
#include "sampling/distr_codes.h"
#include "sampling/sampler.h"
#include "sampling/sym_ldl.h"

namespace {

using Samples = std::vector<std::vector<double>>;

// These are bits of parameter 701. The default 5 has bit 4 set and bit 16 clear, so unless an
// environment says otherwise only the projection repair runs.
constexpr int kRepairProjectionBit = 4;
constexpr int kRepairNlpBit = 16;
// This is 2^-52, the magnitude up to which the sparse form leaves an entry out.
constexpr double kCorrDropTolerance = 2.220446049250313e-16;

// The number beside each field is the environment parameter it is read from. The initial values
// are what holds when there is no environment.
struct Settings {
  int repair = 5;           // 701
  int storage = -1;         // 703
  double shift = 1e-6;      // 704
  int scaled = 0;           // 705
  int max_passes = 100;     // 706
  double tolerance = 1e-7;  // 707
};

// The settings of env; without an environment the defaults hold.
int read_settings(SolverEnv *env, Settings &s) {
  if (!env) return 0;
  ZK_CALL(env_get_int_param(env, 701, &s.repair));
  ZK_CALL(env_get_int_param(env, 703, &s.storage));
  ZK_CALL(env_get_double_param(env, 704, &s.shift));
  ZK_CALL(env_get_int_param(env, 705, &s.scaled));
  ZK_CALL(env_get_int_param(env, 706, &s.max_passes));
  ZK_CALL(env_get_double_param(env, 707, &s.tolerance));
  return 0;
}

// Ties a factor's storage to its scope, so the early returns of ZK_CALL release it. Copying is
// deleted because two copies would free the same storage.
struct Factor {
  CholFactor f;
  Factor() { linalg_chol_init(&f); }
  ~Factor() { linalg_chol_free(&f); }
  Factor(const Factor &) = delete;
  Factor &operator=(const Factor &) = delete;
};

struct Matrix {
  SparseMatrix *m = nullptr;
  ~Matrix() { lmatrix_free(&m); }
};

// Factorizes m into f: a sparse m by the symmetric classification, a dense one by LAPACK.
// *status becomes the definiteness status.
int factorize(CholFactor *f, SparseMatrix *m, int *status) {
  *status = kDefiniteNot;
  // A capacity of 0 or more marks the sparse form, while -1 and -2 are the dense forms. f must
  // already be initialized by the caller.
  if (m->nz_capacity >= 0) return checkq_classify(nullptr, f, m, m->num_vectors, status);
  return hipo_factor_dense(m, f, status);
}

// Factorizes m, repairing it by the methods the settings enable when it is not positive
// (semi)definite.
int factorize_or_repair(SolverEnv *env, const Settings &settings, CholFactor *f, SparseMatrix *m) {
  int status = kDefiniteNot;
  // Only an indefinite status leads on to a repair. An error code from the factorization itself is
  // returned at once.
  ZK_CALL(factorize(f, m, &status));
  if (status == kDefinitePositive || status == kDefiniteSemi) return 0;
  // Starting from ZKERR_NOT_CONVEX lets the nonlinear repair run when the projection is switched
  // off, and makes this the answer when neither method is enabled. A projection that ends with 0
  // or with any other code skips the second repair.
  int result = ZKERR_NOT_CONVEX;
  if (settings.repair & kRepairProjectionBit) result = samp_repair_projection(env, f, m);
  // The nonlinear repair builds a model, which needs an environment.
  if (result == ZKERR_NOT_CONVEX && (settings.repair & kRepairNlpBit) && env)
    result = samp_repair_nlp(env, f, m);
  return result;
}

// The checks of the induction, before anything changes: the arrays and sampler entries, the
// triplet indices, the common sample size *size (at least 2 points and at least n).
int check_induction(Sampler **samplers, int n, int nnz, const int *rows, const int *cols,
                    const double *values, int *size) {
  // The triplet arrays must be present even when nnz is 0.
  if (!samplers || !rows || !cols || !values) return ZKERR_NULL_POINTER;
  if (n < 1 || nnz < 0) return ZKERR_ERROR_IN_INPUT;
  for (int k = 0; k < n; ++k)
    if (!samplers[k]) return ZKERR_NULL_POINTER;
  for (int t = 0; t < nnz; ++t)
    if (rows[t] < 0 || rows[t] >= n || cols[t] < 0 || cols[t] >= n) return ZKERR_INDEX_OUT_OF_RANGE;
  int smallest = samplers[0]->num_points, largest = smallest;
  for (int k = 1; k < n; ++k) {
    smallest = std::min(smallest, samplers[k]->num_points);
    largest = std::max(largest, samplers[k]->num_points);
  }
  if (smallest <= 0) return ZKERR_STOC_SAMPLE_NOT_GENERATED;
  if (smallest != largest) return ZKERR_ERROR_IN_INPUT;
  // One point has no correlation to measure.
  if (n > smallest || smallest < 2) return ZKERR_STOC_SAMPLE_TOO_SMALL;
  *size = smallest;
  return 0;
}

// Places each sampler's own values (table indices for the discrete-table code) in the rank
// order of its induced scores.
int reorder(Sampler *s, int size) {
  // Sorting the scores gives each position its rank, and that position then receives the sampler's
  // value of the same rank. Scores {0.3, -1.2, 0.9} have ranks {1, 0, 2}; points {5, 7, 2} sort to
  // {2, 5, 7}, so the induced points become {5, 2, 7}.
  std::vector<int> order(static_cast<size_t>(size)), rank(static_cast<size_t>(size));
  std::vector<double> sorted(static_cast<size_t>(size));
  std::iota(order.begin(), order.end(), 0);
  // The stable sort lets equal scores keep their point order, so the permutation is the same on
  // each run.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return s->induced_points[a] < s->induced_points[b]; });
  for (int r = 0; r < size; ++r) rank[order[r]] = r;
  // Here a point is an index into the table, not a value. The indices are ordered by the table
  // values they stand for, and the indices themselves are stored. An index outside the table sorts
  // as the value 0.
  if (s->distribution == kDistrDiscreteTable) {
    // The order array can be reused because rank already holds all that is needed from the first
    // sort.
    std::iota(order.begin(), order.end(), 0);
    auto value = [&](int i) {
      const auto index = static_cast<long>(s->points[i]);
      return index >= 0 && static_cast<size_t>(index) < s->values.size()
                 ? s->values[static_cast<size_t>(index)]
                 : 0.0;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return value(a) < value(b); });
    for (int i = 0; i < size; ++i) sorted[i] = static_cast<long>(s->points[order[i]]);
  } else {
    std::copy(s->points.begin(), s->points.begin() + size, sorted.begin());
    std::sort(sorted.begin(), sorted.end());
  }
  // The scores are overwritten by the final values here, which is possible only because rank was
  // taken from them before.
  for (int i = 0; i < size; ++i) s->induced_points[i] = sorted[rank[i]];
  return 0;
}

// The Pearson induction with the scores given (the samplers' own values, or their normal
// scores): the samplers' points are never changed.
int induce(Sampler **samplers, int n, int nnz, const int *rows, const int *cols,
           const double *values, const Samples *given_scores) {
  int size = 0;
  // This check precedes any resizing or writing, so input it refuses leaves the samplers as they
  // were.
  ZK_CALL(check_induction(samplers, n, nnz, rows, cols, values, &size));
  Samples own;
  // The copy is made even when scores are given, because the call also carries the sampler checks
  // of the correlation builders.
  ZK_CALL(samp_copy_values(samplers, n, 0, own));
  const Samples &scores = given_scores ? *given_scores : own;
  Settings settings;
  ZK_CALL(read_settings(samplers[0]->env, settings));
  try {
    // All induced arrays get their full length before the main loop, which writes them by index.
    for (int k = 0; k < n; ++k) samplers[k]->induced_points.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  Matrix sample, target;
  // Storage 0 means a sparse matrix without a stated capacity, so it starts with room for 2n + 100
  // entries. Other values are passed on as they are, which keeps the codes -1 and -2 for the dense
  // forms.
  sample.m = lmatrix_create(n, n, settings.storage != 0 ? settings.storage : 2 * n + 100);
  if (!sample.m) return ZKERR_OUT_OF_MEMORY;
  // samp_pearson_of standardizes its own copy, so the scores used in the loop below keep their
  // original scale.
  ZK_CALL(samp_pearson_of(scores, sample.m));
  // The shift goes onto the diagonal of the target only, where it raises the eigenvalues by that
  // amount and helps the factorization. The sample matrix is factorized as measured.
  ZK_CALL(samp_corr_of_triplets(n, settings.storage, settings.shift, nnz, rows, cols, values,
                                &target.m));
  Factor y, z;
  // y factors the sample correlation and z the target. Solving with y and then applying z takes
  // scores of equal spread from the first correlation to the second. Either matrix may be replaced
  // by a repaired neighbour, in which case the factor belongs to that neighbour.
  ZK_CALL(factorize_or_repair(samplers[0]->env, settings, &y.f, sample.m));
  ZK_CALL(factorize_or_repair(samplers[0]->env, settings, &z.f, target.m));
  std::vector<double> x(static_cast<size_t>(n)), half(static_cast<size_t>(n)),
      out(static_cast<size_t>(n));
  // One pass handles the i-th point of all the samplers as a single vector of length n, since the
  // transformation mixes samplers and not points.
  for (int i = 0; i < size; ++i) {
    for (int k = 0; k < n; ++k) {
      x[k] = scores[k][i];
      // Dividing by 1 + largest_magnitude changes how strongly each sampler weighs in the mix, and
      // the 1 keeps the divisor from being 0 for a sampler whose magnitude is 0. The same factor
      // is multiplied back after the transformation.
      if (settings.scaled) x[k] /= 1.0 + samplers[k]->largest_magnitude;
    }
    ZK_CALL(hipo_factor_half_solve(&y.f, x.data(), half.data()));
    ZK_CALL(hipo_factor_apply(&z.f, half.data(), out.data()));
    for (int k = 0; k < n; ++k) {
      Sampler *s = samplers[k];
      const double point = settings.scaled ? out[k] * (1.0 + s->largest_magnitude) : out[k];
      s->induced_points[i] = point;
      // The maximum continues from the value already in the sampler, so a repeated induction can
      // raise it but not lower it. It measures the transformed scores, before reorder replaces
      // them with sample values.
      s->correlation_scale = std::max(s->correlation_scale, std::fabs(point));
    }
  }
  // Ranks need a sampler's complete column of scores, so the reordering waits until all points
  // have been transformed.
  for (int k = 0; k < n; ++k) ZK_CALL(reorder(samplers[k], size));
  return 0;
}

// The rank-based inductions: the target is converted to the Pearson coefficient of a normal
// pair and the normal scores of the samples are transformed. Since the induced points follow
// the rank order of the scores, the samplers' own values are placed directly and no point is
// mapped back.
int induce_by_ranks(Sampler **samplers, int n, int nnz, const int *rows, const int *cols,
                    const double *values, double factor, double scale) {
  int size = 0;
  // The size is needed here to read the points, so the check runs before the one that induce makes
  // again.
  ZK_CALL(check_induction(samplers, n, nnz, rows, cols, values, &size));
  // Parameters 0 and 1 are set to 0.0 and 1.0 below, which makes this a standard normal sampler.
  // It exists only to supply the inverse used for the scores.
  const std::unique_ptr<Sampler> normal(sampler_create(samplers[0]->env, kDistrNormal));
  if (!normal) return ZKERR_OUT_OF_MEMORY;
  Samples scores;
  std::vector<double> converted;
  int error = sampler_set_param(normal.get(), 0, 0.0);
  if (!error) error = sampler_set_param(normal.get(), 1, 1.0);
  try {
    scores.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(size)));
    converted.resize(static_cast<size_t>(nnz));
  } catch (const std::bad_alloc &) {
    error = ZKERR_OUT_OF_MEMORY;
  }
  for (int k = 0; k < n && !error; ++k)
    for (int i = 0; i < size && !error; ++i) {
      double u = 0.0, z = 0.0;
      // A point goes through its own distribution function to a probability and from there to the
      // normal quantile: a point at probability 0.975 gets the score 1.96. The cap at 1.0 keeps a
      // probability that rounding has pushed above 1 within the inverse's domain.
      error = sampler_eval(samplers[k], kDistrFunctionCdf, samplers[k]->points[i], &u);
      if (!error) error = sampler_eval(normal.get(), kDistrFunctionInverse, std::min(u, 1.0), &z);
      // A truncated value is not treated as a failure, so the loops go on. Another code ends both
      // loops and skips the induction.
      if (error == ZKERR_DIST_VALUE_TRUNCATED) error = 0;
      scores[k][i] = z;
    }
  if (!error) {
    // Both conversions map 0 to 0 and 1 to 1, so unit diagonal entries in the triplets stay 1
    // apart from rounding.
    for (int t = 0; t < nnz; ++t) converted[t] = factor * std::sin(scale * values[t]);
    error = induce(samplers, n, nnz, rows, cols, converted.data(), &scores);
  }
  return error;
}

}  // namespace

int samp_repair_projection(SolverEnv *env, CholFactor *f, const SparseMatrix *m) {
  Settings settings;
  ZK_CALL(read_settings(env, settings));
  const int n = m->num_vectors;
  // Widening n before the multiplication matters, because n = 50000 already gives 2.5e9 cells,
  // more than a 32-bit int holds.
  const auto cells = static_cast<size_t>(n) * n;
  Matrix repaired;
  // The work matrix is full whatever the form of m, so f ends up holding a dense factor.
  repaired.m = lmatrix_create(n, n, -1);
  if (!repaired.m) return ZKERR_OUT_OF_MEMORY;
  double *y = repaired.m->value;
  std::vector<double> r, correction, x, w;
  try {
    r.resize(cells);
    correction.assign(cells, 0.0);
    x.resize(cells);
    w.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) y[static_cast<size_t>(j) * n + i] = samp_corr_element(m, i, j);
  for (int pass = 1; pass <= settings.max_passes; ++pass) {
    // The previous change made by the semidefinite projection is taken out before projecting
    // again. This is Dykstra's correction; plain alternation would reach some correlation matrix,
    // but not in general the nearest one. It is zero in the first pass.
    for (size_t c = 0; c < cells; ++c) r[c] = y[c] - correction[c];
    // The projection of r onto the positive semidefinite matrices: X diag(max(w, 0)) X'.
    if (hipo_eigen_sym_abstol(n, 'U', r.data(), w.data(), x.data(), 0.0) != 0)
      return ZKERR_NUMERIC_INSTABILITY;
    // Each eigenvector is scaled by the root of its eigenvalue, so the product of x with its
    // transpose below is the projection. A negative eigenvalue gives a root of 0 and drops out.
    for (int h = 0; h < n; ++h) {
      const double root = std::sqrt(std::max(w[h], 0.0));
      for (int i = 0; i < n; ++i) x[static_cast<size_t>(h) * n + i] *= root;
    }
    // One triangle is computed and mirrored, which keeps y and the correction exactly symmetric.
    for (int j = 0; j < n; ++j)
      for (int i = 0; i <= j; ++i) {
        double sum = 0.0;
        for (int h = 0; h < n; ++h)
          sum += x[static_cast<size_t>(h) * n + i] * x[static_cast<size_t>(h) * n + j];
        const size_t upper = static_cast<size_t>(j) * n + i, lower = static_cast<size_t>(i) * n + j;
        y[upper] = y[lower] = sum;
        correction[upper] = correction[lower] = sum - r[upper];
      }
    // This is the second projection, onto matrices with a fixed diagonal. It needs no correction
    // term because that set is affine. It can make an eigenvalue negative again, hence the new
    // decomposition after it.
    for (int i = 0; i < n; ++i) y[static_cast<size_t>(i) * n + i] = 1.0 + settings.shift;
    if (hipo_eigen_sym_abstol(n, 'U', y, w.data(), x.data(), 0.0) != 0)
      return ZKERR_NUMERIC_INSTABILITY;
    // w[0] is the smallest eigenvalue. With the default tolerance 1e-7 a value of -5e-8 ends the
    // loop and -2e-7 asks for another pass. When the passes run out, the factorization below
    // decides the outcome.
    if (w[0] >= 0.0 || -w[0] < settings.tolerance) break;
  }
  // The second shift lifts all eigenvalues by the same amount. With the defaults a tolerated -5e-8
  // becomes about 9.5e-7, and the final diagonal is 1 + 2 * shift.
  for (int i = 0; i < n; ++i) y[static_cast<size_t>(i) * n + i] += settings.shift;
  // f may still hold what the failed factorization left in it, so it is released and initialized
  // anew.
  linalg_chol_free(f);
  linalg_chol_init(f);
  int status = kDefiniteNot;
  ZK_CALL(hipo_factor_dense(repaired.m, f, &status));
  return status == kDefinitePositive || status == kDefiniteSemi ? 0 : ZKERR_NOT_CONVEX;
}

namespace {

// The upper-triangle position of (i, k), i <= k.
int triangle_position(int i, int k) {
  // Columns follow one another: (0,0), (0,1), (1,1), (0,2) take positions 0 to 3, and (1,3) is at
  // 3 * 4 / 2 + 1 = 7.
  return k * (k + 1) / 2 + i;
}

struct ModelGuard {
  SolverModel *model = nullptr;
  ~ModelGuard() { model_delete(&model); }
};

// The correlation matrix of the program's x values in m's form.
int store_repaired(const SparseMatrix *m, const std::vector<double> &x, double eps,
                   Matrix &repaired) {
  const int n = m->num_vectors;
  // The sparse form gets room for the whole triangle, so the loop below can store without growing
  // the matrix.
  repaired.m = lmatrix_create(n, n, m->nz_capacity < 0 ? m->nz_capacity : n * (n + 1) / 2);
  if (!repaired.m) return ZKERR_OUT_OF_MEMORY;
  SparseMatrix *r = repaired.m;
  int stored = 0;
  for (int j = 0; j < n; ++j) {
    if (r->nz_capacity >= 0) r->start[j] = stored;
    // Starting at k = j puts the diagonal entry first in its column, as the sparse form requires.
    // By symmetry the same (j, k) also addresses the packed upper triangle.
    for (int k = j; k < n; ++k) {
      const double v = x[static_cast<size_t>(triangle_position(j, k))];
      if (r->nz_capacity == -1) {
        r->value[static_cast<size_t>(j) * n + k] = r->value[static_cast<size_t>(k) * n + j] =
            v + (j == k ? eps : 0.0);
      } else if (r->nz_capacity == -2) {
        r->value[triangle_position(j, k)] = v + (j == k ? eps : 0.0);
      } else if (std::fabs(v) > kCorrDropTolerance) {
        // Off the diagonal the value moves toward 0 by eps, never across it.
        r->index[stored] = k;
        // With eps 1e-6 a value of 0.3 becomes 0.299999, while 3e-7 becomes 0. The drop test
        // looked at the value before this step, so that 0 is still stored as an entry.
        r->value[stored++] = j == k ? v : v > 0.0 ? std::max(v - eps, 0.0) : std::min(v + eps, 0.0);
      }
    }
  }
  if (r->nz_capacity >= 0) r->start[n] = stored;
  return 0;
}

}  // namespace

int samp_repair_nlp(SolverEnv *env, CholFactor *f, const SparseMatrix *m) {
  if (!env || !f || !m) return ZKERR_NULL_POINTER;
  int error = 0;
  ModelGuard guard;
  guard.model = model_create(env, &error);
  if (!guard.model) return error ? error : ZKERR_OUT_OF_MEMORY;
  Settings settings;
  ZK_CALL(read_settings(env, settings));
  const int n = m->num_vectors;
  // p counts the entries of one triangle. Variables 0 to p - 1 are X and p to 2p - 1 are Y, with
  // one equality row per entry of X: n = 3 gives 6 rows and 12 variables.
  const int p = n * (n + 1) / 2;
  std::vector<char> row_types, var_types;
  std::vector<int> code, row_starts, row_lengths;
  std::vector<double> numbers, lower, upper, start, x;
  try {
    row_types.assign(static_cast<size_t>(p), 'E');
    var_types.assign(static_cast<size_t>(2 * p), 'C');
    // The p coefficients of m are followed by three constants. The instruction code refers to all
    // of them by their position in this array.
    numbers.resize(static_cast<size_t>(p + 3));
    lower.assign(static_cast<size_t>(2 * p), -1e30);
    upper.assign(static_cast<size_t>(2 * p), 1e30);
    start.resize(static_cast<size_t>(2 * p));
    x.resize(static_cast<size_t>(2 * p));
    for (int k = 0; k < n; ++k)
      for (int i = 0; i <= k; ++i) {
        const int c = triangle_position(i, k);
        // Both X and Y start from the entries of m.
        numbers[c] = start[c] = start[p + c] = samp_corr_element(m, i, k);
        // Equal bounds fix the diagonal of X at exactly 1, so no extra rows are needed for it.
        if (i == k) lower[c] = upper[c] = 1.0;
      }
    numbers[p] = 0.0;
    numbers[p + 1] = 1.0;
    numbers[p + 2] = 2.0;
    // 0 + the sum of (a_C - x_C)^2 over the upper triangle.
    code = {EP_PUSH_NUM, p};
    // The code is postfix: push a, push x, subtract, push 2, raise to the power, add. The leading
    // 0 gives the first addition something to add to.
    for (int i = 0; i < n; ++i)
      for (int k = i; k < n; ++k) {
        const int c = triangle_position(i, k);
        code.insert(code.end(), {EP_PUSH_NUM, c, EP_PUSH_VAR, c, EP_MINUS, EP_PUSH_NUM, p + 2,
                                 EP_POWER, EP_PLUS});
      }
    const int objective_length = static_cast<int>(code.size());
    // x_lk = sum over t <= l of y_tl y_tk: X = Y'Y with Y upper triangular.
    for (int l = 0; l < n; ++l)
      for (int k = l; k < n; ++k) {
        row_starts.push_back(static_cast<int>(code.size()));
        code.insert(code.end(), {EP_PUSH_VAR, triangle_position(l, k)});
        // The sum stops at l because Y has only zeros below its diagonal. Each row is the whole
        // expression x - sum, which must equal 0; for l = 0, k = 1 it reads x_01 - y_00 * y_01.
        for (int t = 0; t <= l; ++t)
          code.insert(code.end(), {EP_PUSH_VAR, p + triangle_position(t, l), EP_PUSH_VAR,
                                   p + triangle_position(t, k), EP_MULTIPLY, EP_MINUS});
        row_lengths.push_back(static_cast<int>(code.size()) - row_starts.back());
      }
    const int sense = 1, objective_start = 0;
    ZK_CALL(model_set_int_param(guard.model, ZK_IPARAM_NLP_LINEARZ, 1));
    ZK_CALL(loadnlp_load_code(
        guard.model,
        {p, 1, 2 * p, p + 3, &sense, row_types.data(), var_types.data(), code.data(),
         static_cast<int>(code.size()), nullptr, numbers.data(), start.data(), &objective_start,
         &objective_length, row_starts.data(), row_lengths.data(), lower.data(), upper.data()}));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  SolveOutcome outcome;
  ZK_CALL(dispatch_solve(guard.model, solve_request_of(guard.model, 0), &outcome));
  const int status = outcome.status;
  if (status != 1 && status != 2 && status != 5 && status != 8) return ZKERR_NUMERIC_INSTABILITY;
  // The call fills all 2p values, but only the first p, the entries of X, are used afterwards.
  ZK_CALL(query_primal_solution(guard.model, x.data()));
  Matrix repaired;
  ZK_CALL(store_repaired(m, x, settings.shift, repaired));
  linalg_chol_free(f);
  linalg_chol_init(f);
  int definiteness = kDefiniteNot;
  // The repaired matrix has m's form, so it takes the same factorization path as m did.
  ZK_CALL(factorize(f, repaired.m, &definiteness));
  return definiteness == kDefinitePositive || definiteness == kDefiniteSemi ? 0 : ZKERR_NOT_CONVEX;
}

int samp_induce_pearson(Sampler **samplers, int n, int nnz, const int *rows, const int *cols,
                        const double *values) {
  // The null scores make induce work on the samplers' own values.
  return induce(samplers, n, nnz, rows, cols, values, nullptr);
}

int samp_induce_kendall(Sampler **samplers, int n, int nnz, const int *rows, const int *cols,
                        const double *values) {
  // The factor is 1 and the scale pi / 2, the relation r = sin(pi * tau / 2) for a normal pair. A
  // tau of 0.5 becomes about 0.7071.
  return induce_by_ranks(samplers, n, nnz, rows, cols, values, 1.0, std::atan(1.0) * 2.0);
}

int samp_induce_spearman(Sampler **samplers, int n, int nnz, const int *rows, const int *cols,
                         const double *values) {
  // The relation for a normal pair is r = 2 sin(pi * rho / 6). A rho of 0.5 becomes about 0.5176.
  return induce_by_ranks(samplers, n, nnz, rows, cols, values, 2.0, std::atan(1.0) * 4.0 / 6.0);
}

int samp_induce_correlation(Sampler **samplers, int n, int type, int nnz, const int *rows,
                            const int *cols, const double *values) {
  switch (type) {
    case ZK_CORR_PEARSON:
      return samp_induce_pearson(samplers, n, nnz, rows, cols, values);
    case ZK_CORR_KENDALL:
      return samp_induce_kendall(samplers, n, nnz, rows, cols, values);
    case ZK_CORR_SPEARMAN:
      return samp_induce_spearman(samplers, n, nnz, rows, cols, values);
    default:
      return ZKERR_STOC_BAD_CORRELATION_TYPE;
  }
}

extern "C" ZK_API int ZKsampInduceCorrelation(Sampler **samplers, int n, int type, int nnz,
                                              const int *rows, const int *cols,
                                              const double *values) {
  return zk_boundary([&] {
    // This test comes before the type is looked at, so a null array is reported even when the type
    // is unknown too.
    if (!samplers) return ZKERR_NULL_POINTER;
    return samp_induce_correlation(samplers, n, type, nnz, rows, cols, values);
  });
}
