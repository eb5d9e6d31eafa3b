// Granting and discarding the space requests of the MIP presolve.
#include "mippresolve/mip_space_requests.h"

#include <algorithm>

#include "core/sparse_matrix.h"
#include "presolve/presolve_matrix.h"

namespace {

// Every copy that grows gets this many slots beyond its requests.
constexpr int kSpareSlots = 1000;

void clear_requests(MipPresolveContext *ctx) {
  if (ctx->col_requests) std::fill_n(ctx->col_requests, ctx->lp->col_count, 0);
  if (ctx->row_requests) std::fill_n(ctx->row_requests, ctx->lp->row_count, 0);
  ctx->space_pending = 0;
}

// The requests of the vectors that `dead` rejects are dropped; the total of the others.
template <typename Dead>
long long kept_requests(int32_t *requests, int count, Dead dead) {
  if (!requests) return 0;
  long long total = 0;
  for (int k = 0; k < count; ++k) {
    if (dead(k)) requests[k] = 0;
    total += std::max(requests[k], 0);
  }
  return total;
}

// Opens `total` requested slots across the vectors of m, growing it first when short.
bool reserve(SparseMatrix *m, const int32_t *requests, long long total) {
  const long long used = m->start[m->num_vectors];
  if (m->nz_capacity - used < total + kSpareSlots) {
    const long long grown = m->nz_capacity + total + kSpareSlots;
    if (grown > 2147483647 || !lmatrix_resize_nnz(m, static_cast<int>(grown))) return false;
  }
  return lmatrix_reserve_per_vector(m, requests) == 1;
}

// Squeezes out dead entries and rebuilds both copies from the compacted column-wise one.
void compact_and_rebuild(MipPresolveContext *ctx) {
  BbLpData *lp = ctx->lp;
  mippresl_compact_columns(lp, ctx->col_status, 0);
  // The compaction only removes entries, so both copies have room for the transposes.
  presolve_rebuild_rowwise(lp);
  presolve_rebuild_colwise(lp);
}

}  // namespace

int mippresl_apply_space_requests(MipPresolveContext *ctx) {
  BbLpData *lp = ctx->lp;
  const int32_t *status = ctx->col_status;
  const long long cols =
      kept_requests(ctx->col_requests, lp->col_count, [status](int j) { return status[j] < 1; });
  int result = 1;
  if (cols > 0 && !reserve(lp->col_matrix, ctx->col_requests, cols)) result = 0;
  if (result == 1) {
    const int *flags = lp->row_flags.data();
    const long long rows = kept_requests(ctx->row_requests, lp->row_count,
                                         [flags](int i) { return (flags[i] & kRowIgnored) != 0; });
    if (cols + rows == 0) {
      result = 0;
    } else if (rows > 0 && !reserve(lp->row_matrix, ctx->row_requests, rows)) {
      // The columns' slots were granted already: they go again with the compaction.
      if (cols > 0) compact_and_rebuild(ctx);
      result = 0;
    }
  }
  clear_requests(ctx);
  return result;
}

void mippresl_discard_space_requests(MipPresolveContext *ctx) {
  compact_and_rebuild(ctx);
  clear_requests(ctx);
}
