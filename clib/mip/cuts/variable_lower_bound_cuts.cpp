// The closing variable-lower-bound cuts (see variable_lower_bound_cuts.h).
#include "mip/cuts/variable_lower_bound_cuts.h"

#include <algorithm>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/one_binary_cuts.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"

// Scans the columns once, turns each link code back into a binary and its side, and tests the
// point before building a two-entry row.
int divbandb_variable_lower_bound_cuts(const SeparationCall &c) {
  MipBnbContext *ctx = c.ctx;
  const SeparationWorkspace *ws = c.ws;
  // A root pass that stores no explicit lower coefficient releases this array, so null means no
  // column has a link to cut from.
  if (ws->vlb_coef == nullptr) return 0;
  const int n = ctx->lpdata.col_count;
  int stored = 0;
  for (int j = 0; j < n; ++j) {
    if (ctx->lpdata.col_flags[j] & kColOneBinaryUsed) continue;
    const double coef = ws->vlb_coef[j];
    const int link = ws->vlb_link[j];
    if (!(coef > 0) || ws->lower[j] != 0 || link <= 0) continue;
    const int k = link - 1;
    const bool complemented = k >= n;
    const int b = complemented ? k - n : k;
    // Link codes can also name a general-integer column, so the 0 and 1 bounds are checked here; a
    // fixed binary drops out too.
    if (b >= n || ws->lower[b] != 0 || ws->upper[b] != 1) continue;
    const double v = complemented ? 1 - c.x[b] : c.x[b];
    if (!(coef * v > c.x[j] + c.sep_tol)) continue;
    const int cols[2] = {std::min(b, j), std::max(b, j)};
    const double on_b = complemented ? -coef : coef;
    const double coefs[2] = {b < j ? on_b : -1.0, b < j ? -1.0 : on_b};
    // With c = 5, y = 0.2 and x_j = 3 the complement gives 5 * 0.8 = 4 > 3; the row -5y - x_j <=
    // -5 evaluates to -4, violated by 1.
    const double rhs = complemented ? -coef : 0.0;
    const int rc = divbandb_add_cut(ctx, *c.room, 1, ctx->settings.zero_tol, rhs, 2, cols, coefs,
                                    c.round_cuts, 0, nullptr, 0, "DISAGG");
    if (rc != 1) break;
    c.stats->disagg_cuts += 1;
    ++stored;
  }
  return stored;
}

int divbandb_variable_lower_bound_run(const MipView &, SeparatorCall &call) {
  // The stored count is dropped here; disagg_cuts still records it.
  divbandb_variable_lower_bound_cuts(*call.pass);
  return 0;
}
