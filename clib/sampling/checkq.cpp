// The quadratic-term check. A row's block is first judged by its pattern alone: a variable
// that occurs in a product but has no square term, or square terms of both signs, make the form
// indefinite without any arithmetic; a block of square terms only is decided by their signs.
// Only blocks with products left after that are ordered and factored, each in a matrix over its
// own variables.
#include "sampling/checkq.h"

#include <cstdint>
#include <initializer_list>

#include "core/error_path.h"
#include "core/work_array.h"
#include "model/model_solutions.h"
#include "model/solver_model.h"
#include "sampling/sym_ldl.h"
#include "zunka.h"

namespace {

constexpr double kPivotTolerance = 1e-12;

// Owns a SparseMatrix for one call.
struct MatrixHolder {
  SparseMatrix *m = nullptr;
  ~MatrixHolder() { lmatrix_free(&m); }
};

struct FactorHolder {
  CholFactor f;
  FactorHolder() { linalg_chol_init(&f); }
  ~FactorHolder() { linalg_chol_free(&f); }
};

int entries_of(const SparseMatrix *a, int n) {
  return n > 0 ? a->start[n] : 0;
}

// The pattern of a + a' into the factor: column i lists the rows of a's column i and of its
// row i (the column i of t, a's transpose).
int load_pattern(CholFactor *f, const SparseMatrix *a, const SparseMatrix *t, int n) {
  const int nnz = entries_of(a, n);
  ZK_CALL(linalg_mat_init(f, 0, n, 2 * nnz));
  f->dim = n;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    f->col_starts[i] = k;
    for (const SparseMatrix *m : {a, t}) {
      for (int e = m->start[i]; e < m->start[i + 1]; ++e) f->row_indices[k++] = m->index[e];
    }
  }
  f->col_starts[n] = k;
  f->num_entries = k;
  return 0;
}

// The values of the symmetric matrix along the ordered structure.
int fill_values(CholFactor *f, const SparseMatrix *a, const SparseMatrix *t, int n) {
  WorkArray<double> dense;
  ZK_CALL(dense.allocate(static_cast<uint64_t>(n)));
  for (int j = 0; j < n; ++j) {
    const int c = f->perm[j];
    for (const SparseMatrix *m : {a, t}) {
      for (int e = m->start[c]; e < m->start[c + 1]; ++e) {
        const int row = f->aux3[m->index[e]];
        if (row >= j) dense[row] = m->value[e];
      }
    }
    for (int k = f->col_starts[j]; k < f->col_starts[j + 1]; ++k) {
      f->values[k] = dense[f->row_indices[k]];
      dense[f->row_indices[k]] = 0.0;
    }
  }
  return 0;
}

// The classification of one block: its code, or a negative error code.
int classify_block(const SolverModel *model, int32_t block, int32_t *number, int *code) {
  const int32_t first = model->qc_block_start[block];
  const int32_t count = model->qc_block_len[block];
  const int32_t *col1 = model->qc_term_col1 + first;
  const int32_t *col2 = model->qc_term_col2 + first;
  const double *coef = model->qc_term_coef + first;
  int runs = 0, squares = 0, positive = 0;
  for (int32_t e = 0; e < count; ++e) {
    if (number[col1[e]] == 0) number[col1[e]] = ++runs;
    if (col1[e] == col2[e]) {
      ++squares;
      positive += coef[e] > 0.0 ? 1 : 0;
    }
  }
  bool unnumbered = false;
  for (int32_t e = 0; e < count; ++e) unnumbered = unnumbered || number[col2[e]] == 0;
  double sign = 1.0;
  *code = kQtermsIndefinite;
  if (unnumbered || runs != squares) return 0;
  if (positive == squares) {
    *code = count == squares ? (squares > 0 ? kQtermsConvex : kQtermsConcave) : 0;
  } else if (positive == 0) {
    *code = count == squares ? kQtermsConcave : 0;
    sign = -1.0;
  } else {
    return 0;
  }
  if (*code != 0) return 0;

  MatrixHolder a;
  a.m = lmatrix_create(runs, runs, count);
  if (!a.m) return ZKERR_OUT_OF_MEMORY;
  for (int32_t e = 0; e < count; ++e) {
    const int j = number[col1[e]] - 1;
    a.m->index[e] = number[col2[e]] - 1;
    a.m->value[e] = sign * coef[e];
    a.m->start[j + 1] = e + 1;
  }
  FactorHolder f;
  int verdict = 0;
  ZK_CALL(checkq_classify(nullptr, &f.f, a.m, runs, &verdict));
  if (sign < 0 && verdict == kQtermsConvex) verdict = kQtermsConcave;
  if (sign < 0 && verdict == kQtermsConvexSingular) verdict = kQtermsConcaveSingular;
  *code = verdict;
  return 0;
}

}  // namespace

int checkq_classify(void * /*context*/, CholFactor *factor, SparseMatrix *a, int n, int *code) {
  MatrixHolder t;
  t.m = lmatrix_create(n, n, a->nz_capacity);
  if (!t.m) return ZKERR_OUT_OF_MEMORY;
  if (!lmatrix_transpose(a, t.m) || !lmatrix_transpose(t.m, a)) return ZKERR_INTERNAL_ERROR;
  *code = kQtermsConvex;
  ZK_CALL(load_pattern(factor, a, t.m, n));
  ZK_CALL(hipo_mindeg_order(factor));
  ZK_CALL(fill_values(factor, a, t.m, n));
  int indefinite = 0, replaced = 0;
  ZK_CALL(hipo_chol_factor(factor, &indefinite, &replaced, kPivotTolerance));
  if (indefinite) {
    *code = kQtermsIndefinite;
  } else if (replaced > 0) {
    *code = kQtermsConvexSingular;
  }
  return 0;
}

int checkq_is_sorted(const int *values, int n, int ascending) {
  for (int i = 1; i < n; ++i) {
    if (ascending ? values[i] < values[i - 1] : values[i] > values[i - 1]) return 0;
  }
  return 1;
}

int checkq_terms(SolverModel *model, int n, const int *rows, int *codes) {
  if (model->status == kModelStatusNoData) return ZKERR_MODEL_NOT_LOADED;
  if (n <= 0) return 0;
  if (!rows || !codes) return ZKERR_NULL_POINTER;
  WorkArray<int32_t> number;
  ZK_CALL(number.allocate(static_cast<uint64_t>(model->num_cols) + 1));
  for (int k = 0; k < n; ++k) {
    if (rows[k] < -1 || rows[k] >= model->num_rows) return ZKERR_INDEX_OUT_OF_RANGE;
  }
  const bool has_terms = model->qc_nz > 0 && model->qc_row_block;
  for (int k = 0; k < n; ++k) {
    codes[k] = kQtermsNone;
    const int32_t block = has_terms ? model->qc_row_block[rows[k] + 1] - 1 : -1;
    if (block < 0 || model->qc_block_len[block] <= 0) continue;
    const int rc = classify_block(model, block, number.get(), &codes[k]);
    const int32_t first = model->qc_block_start[block];
    for (int32_t e = 0; e < model->qc_block_len[block]; ++e)
      number[model->qc_term_col1[first + e]] = number[model->qc_term_col2[first + e]] = 0;
    ZK_CALL(rc);
  }
  return 0;
}
