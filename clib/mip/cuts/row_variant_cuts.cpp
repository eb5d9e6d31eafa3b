// The row variant separator (see row_variant_cuts.h).
#include "mip/cuts/row_variant_cuts.h"

#include <algorithm>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/rounding_bound_substitution.h"
#include "mip/cuts/row_cut_methods.h"
#include "mip/cuts/vub_substitution.h"

namespace {

// The call's form of the row, copied from the input.
struct Form {
  int count = 0;
  double rhs = 0;
};

// Each call overwrites the caller's cols and coefs, so only the latest form exists there; idx and
// coefs must not point into those buffers.
Form copy_row(const RowVariantCall &c, int count, const int *idx, const double *coefs, double rhs) {
  std::copy(idx, idx + count, c.cols);
  std::copy(coefs, coefs + count, c.coefs);
  return {count, rhs};
}

// The methods on the form, read in direction z as a row of ordinary origin.
void run_methods(const RowVariantCall &c, int z, const Form &f) {
  // The count can differ from the input's after a substitution; an empty form is skipped.
  if (f.count <= 0) return;
  MipBnbContext *ctx = c.ctx;
  divbandb_row_cut_methods(z, c.coefs, c.x, c.slacks, f.rhs, f.count, c.cols, c.lower, c.ws->upper,
                           c.buffers, c.bits, c.min_score, ctx->cuts.cut_small_tol,
                           ctx->lpdata.col_count, ctx, c.record, 0, 0, -1, c.ws);
}

void one_reading(const RowVariantCall &c, int z, int count, const int *idx, const double *coefs,
                 double rhs, int skip_plain) {
  if (!skip_plain) run_methods(c, z, copy_row(c, count, idx, coefs, rhs));
  // A fresh copy is needed even after the plain run, which had the same buffers, and with
  // skip_plain nothing has been copied yet.
  Form f = copy_row(c, count, idx, coefs, rhs);
  if (divbandb_substitute_variable_bounds(c.ctx, &f.count, z, c.cols, c.coefs, &f.rhs, c.ws, c.x,
                                          c.positions) == kVubSubstituted)
    run_methods(c, z, f);
  for (int round = 0; round < 2; ++round) {
    // Restarting from the input row keeps round 1 from building on the substitutions of round 0.
    f = copy_row(c, count, idx, coefs, rhs);
    if (divbandb_substitute_tight_bounds(c.ctx, c.ws, &f.count, z, c.cols, c.coefs, &f.rhs, c.x,
                                         c.positions, round, 0) == kBoundsSubstituted)
      run_methods(c, z, f);
  }
}

}  // namespace

int divbandb_row_variant_cuts(const RowVariantCall &call, int sense, int both_senses, int count,
                              const int *idx, const double *coefs, double rhs, int skip_plain) {
  // A sense of 0 is read as <=.
  const int z = sense < 0 ? -1 : 1;
  one_reading(call, z, count, idx, coefs, rhs, skip_plain);
  // Only the direction turns, not the coefficients or rhs, so the row must hold both ways, as an
  // equation does.
  if (both_senses) one_reading(call, -z, count, idx, coefs, rhs, skip_plain);
  const CutCandidate *r = call.record;
  // The record outlives the call, so a cut kept from an earlier row also gives 1; a score equal to
  // min_score gives -1.
  return r->sense != 0 && r->nnz > 0 && r->score > call.min_score ? 1 : -1;
}
