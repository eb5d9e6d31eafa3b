// The binary-linked flow cut: literals chosen one by one when a single flow exceeds its share of
// the room, then by the sum of their flows.
#include "mip/cuts/binary_flow_cut.h"

#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/aggregated_row_cuts.h"
#include "mip/cuts/flow_cover_common.h"
#include "mip/cuts/path_flow_terms.h"

namespace {

// A lower bound at or below this is none.
constexpr double kNoLowerBound = -1e30;

enum class Term { kStays, kOther, kFlow };

struct FlowRow {
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  const double *x;
  AggregatedRow *row;
  int n, m;
  double D;

  double signed_coef(int k) const { return D * row->coefs[k]; }

  // The literal of a flow column; b = -1 for a column that is no flow. A flow of lower bound
  // above 0 is none: with its literal at 1 the row's room d would not cover its lower bound.
  PathLiteral flow_literal(int j) const {
    PathLiteral lit = path_flow_literal(ctx, ws, j, false);
    if (lit.b >= 0 && !(sepwork_vub_capacity(*ws, j) < kFlowHugeBound && ws->lower[j] <= 0 &&
                        lit.value(x) <= kBinaryFlowMaxLiteral))
      lit.b = -1;
    return lit;
  }

  // The part entry k plays, or false when the row gives no cut.
  bool classify(int k, Term *t) const {
    const int j = row->cols[k];
    const double c = signed_coef(k);
    *t = Term::kStays;
    if (c == 0) return true;
    if (j >= n + m) return false;
    if (j >= n) {
      // A raw slack: never negative on a <= row, never positive on a >= row, any sign on a free
      // row, which no bound of the cut can take.
      const int sense = ctx->lpdata.row_sense[j - n];
      if (sense == kSenseFree) return false;
      if ((sense == kSenseGreater ? -c : c) > 0) *t = Term::kOther;
      return true;
    }
    const double l = ws->lower[j];
    if (c < 0) return l > kNoLowerBound;
    if (l <= -kFlowHugeBound) return false;
    *t = flow_literal(j).b >= 0 ? Term::kFlow : Term::kOther;
    return true;
  }
  bool is_flow(int k) const {
    Term t;
    return classify(k, &t) && t == Term::kFlow;
  }
};

// Steps 3 and 4: the literals chosen at once by one flow, then by their groups' sums; their
// selection marks stay set.
std::vector<PathLiteral> choose_literals(const FlowRow &fr, const LiteralMarks &lm, double d,
                                         double *vals, int vals_size) {
  std::vector<PathLiteral> chosen;
  int groups = 0;
  const auto select = [&](const PathLiteral &lit) {
    lm.select(lit);
    chosen.push_back(lit);
  };
  for (int k = 0; k < fr.row->nnz; ++k) {
    if (!fr.is_flow(k)) continue;
    const int j = fr.row->cols[k];
    const PathLiteral lit = fr.flow_literal(j);
    const double f = fr.signed_coef(k) * fr.x[j], z = lit.value(fr.x);
    if (lm.is_free(lit) && f > d * z) {
      select(lit);
    } else if (lm.is_free(lit) && groups < vals_size) {
      vals[groups] = f;
      lm.open_group(lit, groups++);
    } else if (lm.group(lit) >= 0) {
      vals[lm.group(lit)] += f;
    }
  }
  for (int k = 0; k < fr.row->nnz && groups > 0; ++k) {
    if (!fr.is_flow(k)) continue;
    const PathLiteral lit = fr.flow_literal(fr.row->cols[k]);
    const int g = lm.group(lit);
    if (g < 0) continue;
    if (vals[g] > d * lit.value(fr.x))
      select(lit);
    else
      lm.clear(lit);
  }
  return chosen;
}

bool is_chosen_flow(const FlowRow &fr, const LiteralMarks &lm, int k) {
  return fr.is_flow(k) && lm.is_selected(fr.flow_literal(fr.row->cols[k]));
}

void clear_marks(const FlowRow &fr, const LiteralMarks &lm) {
  for (int k = 0; k < fr.row->nnz; ++k) {
    const int j = fr.row->cols[k];
    if (j >= fr.n) continue;
    const PathLiteral lit = path_flow_literal(fr.ctx, fr.ws, j, false);
    if (lit.b >= 0) lm.clear(lit);
  }
}

// Step 6 on a row that has room for every binary to append.
void rewrite_row(const FlowRow &fr, const LiteralMarks &lm, const std::vector<PathLiteral> &chosen,
                 double d, int *pos) {
  AggregatedRow &row = *fr.row;
  double rhs = 0;
  const int nnz = row.nnz;
  for (int k = 0; k < nnz; ++k) {
    Term t;
    fr.classify(k, &t);
    const int j = row.cols[k];
    if (t == Term::kStays) {
      if (j < fr.n && row.coefs[k] != 0 && fr.ws->lower[j] != 0)
        rhs += row.coefs[k] * fr.ws->lower[j];
    } else if (!(t == Term::kFlow && is_chosen_flow(fr, lm, k))) {
      path_row_drop(&row, pos, k, fr.n);
    }
  }
  const double t = d * fr.D;
  for (const PathLiteral &lit : chosen) {
    if (lit.complemented) rhs += t;
    path_row_add(&row, pos, lit.b, lit.complemented ? t : -t);
  }
  row.rhs = rhs;
}

}  // namespace

int divbandb_binary_flow_cut(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                             AggregatedRow *row, int *pos, double tol, double min_score,
                             double *vals, int vals_size) {
  const FlowRow fr{ctx,
                   ws,
                   x,
                   row,
                   ctx->lpdata.col_count,
                   ctx->lpdata.row_count,
                   row->direction < 0 ? -1.0 : 1.0};
  double d = row->rhs;
  bool any_flow = false;
  for (int k = 0; k < row->nnz; ++k) {
    Term t;
    if (!fr.classify(k, &t)) return 0;
    const int j = row->cols[k];
    if (j < fr.n && row->coefs[k] != 0 && ws->lower[j] > kNoLowerBound)
      d -= row->coefs[k] * ws->lower[j];
    any_flow = any_flow || t == Term::kFlow;
  }
  if (!any_flow) return 0;
  d *= fr.D;
  if (!(d > tol)) return 0;
  const LiteralMarks lm{ws->col_list, fr.n};
  const std::vector<PathLiteral> chosen = choose_literals(fr, lm, d, vals, vals_size);
  // S: what the literals take from the row at the point; F: what their flows carry there.
  double S = 0, F = 0;
  int appended = 0;
  for (const PathLiteral &lit : chosen) {
    S += d * lit.value(x);
    if (path_row_entry(*row, pos, lit.b) < 0) ++appended;
  }
  for (int k = 0; k < row->nnz; ++k)
    if (is_chosen_flow(fr, lm, k)) F += fr.signed_coef(k) * x[row->cols[k]];
  const bool apply = S < F - min_score / 10 && row->nnz + appended <= row->capacity;
  if (apply) rewrite_row(fr, lm, chosen, d, pos);
  clear_marks(fr, lm);
  return apply ? 1 : 0;
}
