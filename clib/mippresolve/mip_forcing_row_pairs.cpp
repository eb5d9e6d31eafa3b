// Coefficient reduction on pairs of forcing rows (mippresolve/mip_forcing_row_pairs.h).
#include "mippresolve/mip_forcing_row_pairs.h"

#include <cmath>

#include "mippresolve/mip_reduction_support.h"

namespace {

constexpr double kLargeCoefficient = 1.5;  // above it in magnitude an entry is the large one
constexpr int kUnit = 1, kLarge = 2;

int sense_sign(const BbLpData *lp, int i) {
  return lp->row_sense[i] == kSenseGreater ? -1 : 1;
}

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *rw, int p) {
  return rw->value[p] != 0.0 && ctx->col_status[rw->index[p]] >= 0;
}

// The right-hand side of row i read over its literals: sense times rhs, plus the weight of every
// entry whose coefficient has the sign opposite to the sense.
double literal_rhs(const MipPresolveContext *ctx, int i) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int a = sense_sign(ctx->lp, i);
  double beta = a * ctx->rhs[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (live_entry(ctx, rw, p) && a * rw->value[p] < 0) beta += std::fabs(rw->value[p]);
  return beta;
}

// Writes row i's right-hand side back from its literal reading beta.
void set_literal_rhs(MipPresolveContext *ctx, int i, double beta) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int a = sense_sign(ctx->lp, i);
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (live_entry(ctx, rw, p) && a * rw->value[p] < 0) beta -= std::fabs(rw->value[p]);
  ctx->rhs[i] = a * beta;
}

bool read_forcing_row(const MipPresolveContext *ctx, int i) {
  const BbLpData *lp = ctx->lp;
  const double ztol = ctx->tolerances ? ctx->tolerances->zero_tol : 1e-10;
  const double ftol = ctx->tolerances ? ctx->tolerances->feas_tol : 1e-7;
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i)) return false;
  if (lp->row_sense[i] != kSenseLess && lp->row_sense[i] != kSenseGreater) return false;
  const SparseMatrix *rw = lp->row_matrix;
  int count = 0, large = 0;
  double weight = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    if (!mippresl_unit_binary(ctx, rw->index[p])) return false;
    const double v = std::fabs(rw->value[p]);
    ++count;
    if (v > kLargeCoefficient) {
      ++large;
      weight = v;
    } else if (std::fabs(v - 1) > ztol) {
      return false;
    }
  }
  const double n = count - 1;
  return large == 1 && n >= 2 && std::fabs(weight - n) <= ztol &&
         std::fabs(literal_rhs(ctx, i) - n) <= ftol;
}

bool forcing_row(const MipPresolveContext *ctx, int i, MipForcingPairWork *work) {
  int8_t &shape = work->row_shape[i];
  if (shape == 0) shape = read_forcing_row(ctx, i) ? 1 : -1;
  return shape > 0;
}

// The literal sign of an entry, doubled for the large one.
int literal_mark(int a, double v) {
  const int sign = a * v > 0 ? 1 : -1;
  return std::fabs(v) > kLargeCoefficient ? kLarge * sign : kUnit * sign;
}

void mark_row(const MipPresolveContext *ctx, int i, std::vector<int32_t> *marks) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int a = sense_sign(ctx->lp, i);
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (live_entry(ctx, rw, p)) (*marks)[rw->index[p]] = literal_mark(a, rw->value[p]);
}

void clear_marks(const MipPresolveContext *ctx, int i, std::vector<int32_t> *marks) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) (*marks)[rw->index[p]] = 0;
}

// What row B shares with the marked row A.
struct Shared {
  int count = 0;
  bool mismatch = false;
  bool large_of_a = false;  // A's large literal is in B
  bool large_of_b = false;  // B's large literal is in A
  bool same_large = false;  // both large literals are one column
};

Shared compare(const MipPresolveContext *ctx, int B, const std::vector<int32_t> &marks) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int b = sense_sign(ctx->lp, B);
  Shared s;
  for (int p = rw->start[B]; p < rw->start[B + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    const int ma = marks[rw->index[p]];
    if (ma == 0) continue;
    const int mb = literal_mark(b, rw->value[p]);
    ++s.count;
    s.mismatch = s.mismatch || (ma > 0) != (mb > 0);
    s.large_of_a = s.large_of_a || std::abs(ma) == kLarge;
    s.large_of_b = s.large_of_b || std::abs(mb) == kLarge;
    s.same_large = s.same_large || (std::abs(ma) == kLarge && std::abs(mb) == kLarge);
  }
  return s;
}

// Sets the entry of column j in row i (row-wise position p) to v in both copies; a zero leaves
// the entry for the compaction, with the counts following at once.
void set_entry(MipPresolveContext *ctx, PresolveCounters *counters, int i, int p, double v,
               MipForcingPairWork *work) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  const int j = rw->index[p];
  rw->value[p] = v;
  for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
    if (lmatrix_plain_index(cw->index[q]) == i) cw->value[q] = v;
  if (v != 0.0) return;
  --ctx->col_status[j];
  --lp->term_count[i];
  --counters->nnz;
  ++work->dropped;
}

void finish_row(MipPresolveContext *ctx, int i, std::vector<uint8_t> *row_done) {
  BbLpData *lp = ctx->lp;
  bblpdata_mark_stale(lp, i);
  mippresl_refresh_row(ctx, i);
  lp->row_class[i] = kRowBinaryKnapsack;
  (*row_done)[i] = 1;
}

// Row X's large weight drops by `by` together with its literal right-hand side; the unit
// entries marked in `drop` (null: none) leave X first.
void shrink_row(MipPresolveContext *ctx, PresolveCounters *counters, int X, int by,
                const std::vector<int32_t> *drop, MipForcingPairWork *work) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double beta = literal_rhs(ctx, X) - by;
  for (int p = rw->start[X]; p < rw->start[X + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    const double v = rw->value[p];
    if (std::fabs(v) > kLargeCoefficient) {
      const double w = std::fabs(v) - by;
      set_entry(ctx, counters, X, p, w > 0.5 ? std::copysign(w, v) : 0.0, work);
    } else if (drop && (*drop)[rw->index[p]] != 0) {
      set_entry(ctx, counters, X, p, 0.0, work);
    }
  }
  set_literal_rhs(ctx, X, beta);
}

// The unit literals B shares with A (marked), which leave B.
int shared_units(const MipPresolveContext *ctx, int B, const std::vector<int32_t> &marks) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int units = 0;
  for (int p = rw->start[B]; p < rw->start[B + 1]; ++p)
    if (live_entry(ctx, rw, p) && std::fabs(rw->value[p]) <= kLargeCoefficient &&
        marks[rw->index[p]] != 0)
      ++units;
  return units;
}

}  // namespace

void mippre_forcing_pairs_begin(const MipPresolveContext *ctx, MipForcingPairWork *work) {
  work->row_shape.assign(static_cast<size_t>(ctx->lp->row_count), 0);
  work->marks.assign(static_cast<size_t>(ctx->lp->col_count), 0);
  work->dropped = 0;
}

int mippre_forcing_row_pairs(MipPresolveContext *ctx, PresolveCounters *counters, int P,
                             std::vector<uint8_t> *row_done, MipForcingPairWork *work) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  std::vector<int32_t> &rows = work->rows;
  rows.clear();
  for (int p = cw->start[P]; p < cw->start[P + 1]; ++p) {
    const int i = lmatrix_plain_index(cw->index[p]);
    if (cw->value[p] != 0.0 && !(*row_done)[i] && forcing_row(ctx, i, work)) rows.push_back(i);
  }
  int result = 0;
  for (size_t x = 0; x + 1 < rows.size(); ++x) {
    const int A = rows[x];
    if ((*row_done)[A]) continue;
    mark_row(ctx, A, &work->marks);
    for (size_t y = x + 1; y < rows.size() && !(*row_done)[A]; ++y) {
      const int B = rows[y];
      if ((*row_done)[B]) continue;
      const Shared s = compare(ctx, B, work->marks);
      if (s.count < 2 || s.mismatch) continue;
      if (s.same_large) {
        // The large entry of B is reached by its weight, so A's marks name the units to drop.
        const int units = shared_units(ctx, B, work->marks);
        shrink_row(ctx, counters, B, units, &work->marks, work);
        finish_row(ctx, B, row_done);
      } else if (s.large_of_b && !s.large_of_a) {
        shrink_row(ctx, counters, A, 1, nullptr, work);
        finish_row(ctx, A, row_done);
      } else if (s.large_of_a && !s.large_of_b) {
        shrink_row(ctx, counters, B, 1, nullptr, work);
        finish_row(ctx, B, row_done);
      } else {
        continue;
      }
      result = 1;
    }
    clear_marks(ctx, A, &work->marks);
  }
  return result;
}
