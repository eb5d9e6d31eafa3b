// The three correlation measures of samplers and the export that returns them as triplets.
#include "sampling/correlation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

#include "core/error_path.h"
#include "sampling/distr_codes.h"
#include "sampling/sampler.h"

namespace {

// Coefficients of at most this magnitude are left out of the sparse form.
constexpr double kCorrDropTolerance = 2.220446049250313e-16;

using Samples = std::vector<std::vector<double>>;

}  // namespace

// Runs all checks before it touches out, so a refused request leaves out as it was. Flag 1 reads
// the induced points and flag 0 the plain ones; the length checks cover just these two values.
int samp_copy_values(Sampler **samplers, int n, int flag, Samples &out) {
  if (!samplers) return ZKERR_NULL_POINTER;
  if (n <= 0) return ZKERR_PARAMETER_OUT_OF_RANGE;
  for (int k = 0; k < n; ++k)
    if (!samplers[k]) return ZKERR_NULL_POINTER;
  int smallest = samplers[0]->num_points, largest = smallest;
  for (int k = 1; k < n; ++k) {
    smallest = std::min(smallest, samplers[k]->num_points);
    largest = std::max(largest, samplers[k]->num_points);
  }
  // Tested before the sizes are compared, so a sampler without points is reported as not
  // generated, not as a size mismatch.
  if (smallest <= 0) return ZKERR_STOC_SAMPLE_NOT_GENERATED;
  if (smallest != largest) return ZKERR_STOC_BAD_SAMPLE_SIZE;
  for (int k = 0; k < n; ++k)
    if (samplers[k]->distribution == kDistrDiscreteTable && samplers[k]->values.empty())
      return ZKERR_STOC_NO_DISCRETE_TABLE;
  const auto size = static_cast<size_t>(smallest);
  for (int k = 0; k < n; ++k) {
    const Sampler *s = samplers[k];
    // num_points alone does not prove that the chosen vector is filled, and the copy below indexes
    // it up to size.
    if (flag == 1 && s->induced_points.size() < size) return ZKERR_STOC_NO_CORRELATION;
    if (flag == 0 && s->points.size() < size) return ZKERR_STOC_SAMPLE_NOT_GENERATED;
  }
  try {
    out.assign(static_cast<size_t>(n), std::vector<double>(size));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  for (int k = 0; k < n; ++k) {
    const Sampler *s = samplers[k];
    const std::vector<double> &points = flag == 1 ? s->induced_points : s->points;
    auto &values = out[static_cast<size_t>(k)];
    for (size_t i = 0; i < size; ++i) {
      // For a discrete table the points are positions in the table; the measures need the values
      // found there, so point 2.0 becomes values[2].
      if (s->distribution != kDistrDiscreteTable) {
        values[i] = points[i];
        continue;
      }
      // A table index outside the table (only a damaged sampler holds one) compares as 0.
      const auto index = static_cast<long>(points[i]);
      values[i] = index >= 0 && static_cast<size_t>(index) < s->values.size()
                      ? s->values[static_cast<size_t>(index)]
                      : 0.0;
    }
  }
  return 0;
}

namespace {

// Writes the unit diagonal and the coefficients coef(j, l), j < l, into m in its form.
template <typename Coefficient>
int store_matrix(int n, SparseMatrix *m, Coefficient coef) {
  // A coefficient can be 0/0, as for Kendall when one sample is constant. It is stored as 0, so no
  // NaN enters the matrix.
  auto value_of = [&](int j, int l) {
    const double r = coef(j, l);
    return std::isnan(r) ? 0.0 : r;
  };
  // The sign of nz_capacity selects the form: -1 is a full n x n array with both triangles
  // written, -2 a packed triangle, and a positive capacity the sparse columns.
  if (m->nz_capacity == -1) {
    for (int j = 0; j < n; ++j) {
      m->value[static_cast<size_t>(j) * n + j] = 1.0;
      for (int l = j + 1; l < n; ++l)
        m->value[j + static_cast<size_t>(l) * n] = m->value[static_cast<size_t>(j) * n + l] =
            value_of(j, l);
    }
    return 0;
  }
  if (m->nz_capacity == -2) {
    for (int l = 0; l < n; ++l) {
      // Column l follows columns of 1, 2, ..., l entries. Column 2 starts at 3 and holds (0,2),
      // (1,2), (2,2) at 3, 4 and 5.
      const size_t column = static_cast<size_t>(l) * (l + 1) / 2;
      m->value[column + l] = 1.0;
      for (int j = 0; j < l; ++j) m->value[column + j] = value_of(j, l);
    }
    return 0;
  }
  // The sparse form holds one triangle: column j starts with its diagonal, followed by rows above
  // j in ascending order.
  int stored = 0;
  for (int j = 0; j < n; ++j) {
    m->start[j] = stored;
    m->index[stored] = j;
    m->value[stored++] = 1.0;
    // Column j adds at most n - 1 more entries and the next column one diagonal, so room for n
    // covers everything written before this test runs again. Only the very first diagonal relies
    // on the capacity m came with.
    if (stored + n > m->nz_capacity && !lmatrix_resize_nnz(m, stored + 2 * n))
      return ZKERR_OUT_OF_MEMORY;
    for (int l = j + 1; l < n; ++l) {
      const double r = value_of(j, l);
      if (std::fabs(r) <= kCorrDropTolerance) continue;
      m->index[stored] = l;
      m->value[stored++] = r;
    }
  }
  // Closes the last column and is also the number of stored entries, which the export returns as
  // nonzeros.
  m->start[n] = stored;
  return 0;
}

// Replaces every sample by its standardized form, so that the dot product of two is their
// Pearson coefficient. A standard deviation of at most 1e-8 counts as 1.
void standardize(std::vector<double> &x) {
  const double size = static_cast<double>(x.size());
  const double mean = std::accumulate(x.begin(), x.end(), 0.0) / size;
  double squares = 0.0;
  for (double v : x) squares += (v - mean) * (v - mean);
  double sd = std::sqrt(squares / (size - 1.0));
  // Keeps a constant sample finite: its deviations are 0, so its coefficients come out as 0
  // instead of 0/0.
  if (sd <= 1e-8) sd = 1.0;
  // Dividing by this gives the sample unit length. For 1, 2, 3 the mean is 2, sd 1 and scale
  // 1.414, giving -0.707, 0, 0.707, whose squares sum to 1.
  const double scale = sd * std::sqrt(size - 1.0);
  for (double &v : x) v = (v - mean) / scale;
}

// The start value must be 0.0: inner_product accumulates in its type, and an int 0 would truncate
// each partial sum.
double dot(const std::vector<double> &a, const std::vector<double> &b) {
  return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

// Compares every pair of positions: nx and ny count the pairs not tied in x and in y, s is
// concordant minus discordant pairs. For x = 1, 2, 3 and y = 1, 1, 2, nx = 3, ny = 2 and s = 2, so
// the result is 2 / sqrt(6) = 0.816.
double kendall_tau_b(const std::vector<double> &x, const std::vector<double> &y) {
  double nx = 0.0, ny = 0.0, s = 0.0;
  const size_t size = x.size();
  for (size_t f = 0; f < size; ++f)
    for (size_t o = f + 1; o < size; ++o) {
      const double dx = x[f] - x[o], dy = y[f] - y[o];
      const double product = dx * dy;
      if (product != 0.0) {
        nx += 1.0;
        ny += 1.0;
        s += product > 0.0 ? 1.0 : -1.0;
      } else {
        // Each difference is tested by itself, so a pair tied in one sample still counts for the
        // other.
        if (dx != 0.0) nx += 1.0;
        if (dy != 0.0) ny += 1.0;
      }
    }
  return s / (std::sqrt(nx) * std::sqrt(ny));
}

// Covers only the arguments themselves; the single samplers are checked later by samp_copy_values.
int check_request(Sampler **samplers, int n, int flag) {
  if (!samplers) return ZKERR_NULL_POINTER;
  if (n <= 0 || (flag != 0 && flag != 1)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  return 0;
}

}  // namespace

// Ranks start at 0 and ties share the mean of their positions: 10, 20, 20, 30 get 0, 1.5, 1.5, 3.
// Starting at 0 instead of 1 does not change a Pearson coefficient, which ignores a common shift.
void samp_average_ranks(int n, const double *values, double *ranks) {
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Sorts positions, not values, so that each rank can be written back to the place its value came
  // from.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
  for (int first = 0; first < n;) {
    int last = first;
    while (last + 1 < n && values[order[last + 1]] == values[order[first]]) ++last;
    const double rank = first + (last - first) / 2.0;
    for (int p = first; p <= last; ++p) ranks[order[p]] = rank;
    first = last + 1;
  }
}

// Works on copies because standardize overwrites its input, and the Spearman builder uses the same
// ranks for many pairs.
double samp_rank_pearson(int n, const double *a, const double *b) {
  std::vector<double> x(a, a + n), y(b, b + n);
  standardize(x);
  standardize(y);
  return dot(x, y);
}

double samp_corr_element(const SparseMatrix *m, int i, int j) {
  const int n = m->num_vectors;
  if (m->nz_capacity == -1) return m->value[static_cast<size_t>(j) * n + i];
  const int lo = std::min(i, j), hi = std::max(i, j);
  if (m->nz_capacity == -2) return m->value[static_cast<size_t>(hi) * (hi + 1) / 2 + lo];
  // The sparse form may hold the pair in either column, so both are scanned; a pair found in
  // neither was dropped or never given and reads as 0.
  for (int t = m->start[j]; t < m->start[j + 1]; ++t)
    if (m->index[t] == i) return m->value[t];
  for (int t = m->start[i]; t < m->start[i + 1]; ++t)
    if (m->index[t] == j) return m->value[t];
  return 0.0;
}

// Row and column may come in either order; the larger index becomes the row. The shift is added to
// diagonal entries only. Storage 0 means sparse with room for nnz entries, -1 and -2 the dense
// forms. Indices must lie in 0..n-1.
int samp_corr_of_triplets(int n, int storage, double shift, int nnz, const int *rows,
                          const int *cols, const double *values, SparseMatrix **out) {
  struct Entry {
    int hi, lo;
    double value;
  };
  std::vector<Entry> entries(static_cast<size_t>(nnz));
  for (int t = 0; t < nnz; ++t) {
    Entry &e = entries[static_cast<size_t>(t)];
    e.hi = std::max(rows[t], cols[t]);
    e.lo = std::min(rows[t], cols[t]);
    e.value = values[t] + (e.hi == e.lo ? shift : 0.0);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry &a, const Entry &b) { return a.lo < b.lo; });
  const int capacity = storage != 0 ? storage : nnz;
  // Created after the entries are built and sorted, so an allocation failure there leaves no
  // matrix behind. A positive capacity is raised to nnz, since the sparse fill does not grow the
  // matrix.
  SparseMatrix *m = lmatrix_create(n, n, capacity >= 0 ? std::max(capacity, nnz) : capacity);
  if (!m) return ZKERR_OUT_OF_MEMORY;
  *out = m;
  if (m->nz_capacity == -1) {
    for (const Entry &e : entries)
      m->value[static_cast<size_t>(e.hi) * n + e.lo] =
          m->value[static_cast<size_t>(e.lo) * n + e.hi] = e.value;
    return 0;
  }
  if (m->nz_capacity == -2) {
    for (const Entry &e : entries)
      m->value[static_cast<size_t>(e.hi) * (e.hi + 1) / 2 + e.lo] = e.value;
    return 0;
  }
  // One cursor suffices because the entries are sorted by column. With n = 3 and columns 0, 0, 2
  // the starts become 0, 2, 2, 3; the empty column 1 gets equal bounds.
  int t = 0;
  for (int j = 0; j < n; ++j) {
    m->start[j] = t;
    for (; t < nnz && entries[static_cast<size_t>(t)].lo == j; ++t) {
      m->index[t] = entries[static_cast<size_t>(t)].hi;
      m->value[t] = entries[static_cast<size_t>(t)].value;
    }
  }
  m->start[n] = t;
  return 0;
}

// Takes the samples by value because it standardizes them in place. Doing that once per sample
// leaves one dot product per pair.
int samp_pearson_of(Samples x, SparseMatrix *m) {
  for (auto &sample : x) standardize(sample);
  return store_matrix(static_cast<int>(x.size()), m, [&](int j, int l) { return dot(x[j], x[l]); });
}

int samp_corr_pearson(Sampler **samplers, int n, int flag, SparseMatrix *m) {
  Samples x;
  if (int error = samp_copy_values(samplers, n, flag, x)) return error;
  return samp_pearson_of(std::move(x), m);
}

// The cost grows with the square of both the sampler count and the sample size: 10 samplers of
// 1000 points need 45 x 499500 comparisons.
int samp_corr_kendall(Sampler **samplers, int n, int flag, SparseMatrix *m) {
  Samples x;
  if (int error = samp_copy_values(samplers, n, flag, x)) return error;
  return store_matrix(n, m, [&](int j, int l) { return kendall_tau_b(x[j], x[l]); });
}

int samp_corr_spearman(Sampler **samplers, int n, int flag, SparseMatrix *m) {
  Samples x;
  if (int error = samp_copy_values(samplers, n, flag, x)) return error;
  // The ranks of each sample are computed once; the coefficients are those of ranks made afresh
  // for every pair.
  for (auto &sample : x) {
    // The copy is needed: samp_average_ranks still compares values for ties while it writes ranks,
    // so the two must not share memory.
    const std::vector<double> values = sample;
    samp_average_ranks(static_cast<int>(values.size()), values.data(), sample.data());
  }
  // x[0] exists and its size holds for all samples, because samp_copy_values refuses n <= 0 and
  // unequal sizes.
  const int size = static_cast<int>(x[0].size());
  return store_matrix(
      n, m, [&](int j, int l) { return samp_rank_pearson(size, x[j].data(), x[l].data()); });
}

// Returns one triangle with the diagonal, so rows[t] >= cols[t]. Each output may be null and is
// then skipped; a call with only nonzeros gives the length the arrays need, at most n(n + 1)/2.
int samp_get_correlation_matrix(Sampler **samplers, int n, int flag, int type, int *nonzeros,
                                int *rows, int *cols, double *values) {
  if (int error = check_request(samplers, n, flag)) return error;
  int (*builder)(Sampler **, int, int, SparseMatrix *) = nullptr;
  switch (type) {
    case ZK_CORR_PEARSON:
      builder = samp_corr_pearson;
      break;
    case ZK_CORR_KENDALL:
      builder = samp_corr_kendall;
      break;
    case ZK_CORR_SPEARMAN:
      builder = samp_corr_spearman;
      break;
    default:
      return ZKERR_PARAMETER_OUT_OF_RANGE;
  }
  // The positive capacity selects the sparse form, which the export loop depends on because it
  // reads start and index.
  SparseMatrix *m = lmatrix_create(n, n, 2 * n + 100);
  if (!m) return ZKERR_OUT_OF_MEMORY;
  // The error is kept rather than returned at once, so that the matrix is freed after a failed
  // build too.
  const int error = builder(samplers, n, flag, m);
  if (error == 0) {
    if (nonzeros) *nonzeros = m->start[n];
    for (int j = 0; j < n; ++j)
      for (int t = m->start[j]; t < m->start[j + 1]; ++t) {
        if (rows) rows[t] = m->index[t];
        if (cols) cols[t] = j;
        if (values) values[t] = m->value[t];
      }
  }
  lmatrix_free(&m);
  return error;
}

extern "C" ZK_API int ZKsampGetCorrelationMatrix(Sampler **samplers, int n, int flag, int type,
                                                 int *nonzeros, int *rows, int *cols,
                                                 double *values) {
  return zk_boundary([&] {
    return samp_get_correlation_matrix(samplers, n, flag, type, nonzeros, rows, cols, values);
  });
}
