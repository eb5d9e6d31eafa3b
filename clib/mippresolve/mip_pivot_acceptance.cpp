// The acceptance test of an elimination pivot: every coefficient the substitution of column j
// through row r would create or change is predicted and classed (cancelled, acceptable or
// unsafe), which is the numerical guard of the substitution; the net fill and the new entries
// are counted; structural rules keep set rows, variable-bound rows and integer rows intact; and a
// two-entry pivot row must give its other column a sensible range. The test changes nothing but
// its marks, which it restores.
#include <algorithm>
#include <cmath>

#include "mippresolve/mip_elimination_work.h"

namespace {

// A cancelled coefficient lowers the fill count, an acceptable one raises it only where no nonzero
// entry stood before, and a single unsafe one rejects the whole pivot.
enum class CoefClass { kCancelled, kAcceptable, kUnsafe };

// A predicted coefficient magnitude x in row i.
CoefClass classify(const EliminationWork &w, int i, double x) {
  const double rho = w.rowmax[i], ztol = w.ztol;
  // With ztol = 1e-9 and rho = 1, a magnitude below about 3.2e-14 counts as cancelled and one from
  // 1e-6 up can be acceptable. The gap between them is unsafe: too large to pass as zero, too
  // small to keep as a coefficient.
  if (x < std::min(std::sqrt(ztol) * rho, 1.0) * ztol) return CoefClass::kCancelled;
  const bool short_row = row_entries(w, i) - sense_magnitude(row_sense(w, i)) < 4;
  // The upper limit is 1e4 for rho up to 100 and 100 * rho beyond, so rho = 500 allows 5e4; a
  // short row takes up to 1e8.
  if (x >= 1000 * ztol * std::min(rho, 1.0) &&
      (x < 100 * std::max(rho, 10.0) || x < 1e4 || (short_row && x <= 1e8)))
    return CoefClass::kAcceptable;
  return CoefClass::kUnsafe;
}

// Rows of these classes feed the count T, which makes the acceptance test demand a sign pattern
// and a zero right-hand side of the pivot row.
bool tied_class(int c, bool with20) {
  return c == 6 || c == 7 || c == 19 || c == 21 || c == 27 || (with20 && c == 20);
}

bool set_class(int c) {
  return c == kRowSetPacking || c == kRowSetPackingReversed;
}

// The counts of the survey and the rules.
struct Tally {
  // T may count one row several times, as it is only tested against zero. S, Vopp and O split j's
  // other rows when F is nonzero: set rows where j has the pivot row's direction, set rows where
  // it has the opposite one, and the rest. u is the longest merged row, nmin the shortest row
  // taking part.
  int T = 0, V12p = 0, V12m = 0, C2528 = 0, O = 0, S = 0, Vopp = 0, Tset = 0, u = 0, nmin = 0;
  int No = 0, N1 = 0, Nint = 0, Ncont = 0, Npos = 0, Nsame = 0;
  int F = 0;
  bool p2528 = false;
};

// Column j in two rows: the other row r2 (gathered into C) takes r's multiple.
bool two_row_fill(EliminationWork *w, int r, int j, double d, PivotVerdict *v, Tally *t) {
  const ColumnBuffer &a = w->column;
  int r2 = -1;
  double coef = 0;
  for (int e = 0; e < a.size() && r2 < 0; ++e)
    if (a.rows[e] != r) r2 = a.rows[e], coef = a.values[e];
  if (r2 < 0) return true;
  v->other_row = r2;
  mipeli_gather_row(w, r2, &w->other_row);
  const RowBuffer &b = w->pivot_row, &c = w->other_row;
  std::vector<int> &mark = w->col_mark;
  // Marks hold position + 1, so that 0 can mean "not in the pivot row"; a column matched in r2
  // turns to -1, and what stays positive is new to r2.
  for (int e = 0; e < b.size(); ++e)
    if (b.cols[e] != j) mark[b.cols[e]] = e + 1;
  bool ok = true;
  const bool tied = tied_class(row_class(*w, r2), true);
  for (int e = 0; e < c.size() && ok; ++e) {
    const int k = c.cols[e];
    if (k == j || mark[k] <= 0) continue;
    if (tied) ++t->T;
    // For pivot entries 2 (j) and 4 (k) against 3 and 6 in r2, this is 6 - 4 / 2 * 3 = 0: the
    // entry cancels and the fill drops by one.
    const double x = std::fabs(c.values[e] - b.values[mark[k] - 1] / d * coef);
    const CoefClass cls = classify(*w, r2, x);
    if (cls == CoefClass::kCancelled) --v->fill;
    if (cls == CoefClass::kUnsafe) ok = false;
    mark[k] = -1;
  }
  // This loop runs to its end even after a rejection, because it also sets the marks back to 0 for
  // the next candidate.
  for (int e = 0; e < b.size(); ++e) {
    const int k = b.cols[e];
    if (k == j) continue;
    if (ok && mark[k] > 0) {
      const double x = std::fabs(b.values[e] / d * coef);
      if (x > w->ztol) ++v->new_entries;
      const CoefClass cls = classify(*w, r2, x);
      if (cls == CoefClass::kAcceptable) ++v->fill;
      if (cls == CoefClass::kUnsafe) ok = false;
    }
    mark[k] = 0;
  }
  return ok;
}

// Needed only when column_fill rejects midway; a full pass resets the flags itself.
void clear_visited(EliminationWork *w) {
  for (int i : w->column.rows) w->visited[i] = 0;
}

// Column k of the pivot row (multiplier wk = a_rk / d) against the rows of j: changed, cancelled
// and new coefficients. false rejects.
bool column_fill(EliminationWork *w, int r, int k, double wk, PivotVerdict *v, Tally *t) {
  const ColumnBuffer &a = w->column;
  const BbLpData &lp = lp_of(*w);
  const SparseMatrix *cw = lp.col_matrix;
  for (int p = cw->start[k]; p < cw->start[k + 1] && cw->index[p] >= 0; ++p) {
    const int i = cw->index[p];
    if (i == r || !row_live(*w, i)) continue;
    // Tested before the lookup in j's column, so a row marked 2 rejects the pivot even if j has no
    // entry there.
    if (w->fill.row_mark[i] == 2) return false;
    const int e = a.where[i];
    if (e < 0) continue;
    if (tied_class(row_class(*w, i), false)) ++t->T;
    const double val = cw->value[p];
    // A stored zero counts as fill in advance; if the result cancels, the decrement below takes it
    // back.
    if (val == 0.0) ++v->fill;
    const CoefClass cls = classify(*w, i, std::fabs(val - a.values[e] * wk));
    if (cls == CoefClass::kCancelled) --v->fill;
    if (cls == CoefClass::kUnsafe) return false;
    w->visited[i] = 1;
  }
  const FillStore &f = w->fill;
  // Entries of k held in the fill store's linked list. Both this list and the matrix must be
  // walked before the loop over j's rows, or a coefficient that exists would be counted as new.
  for (int q = f.col_head[k]; q >= 0; q = f.next_in_col[q]) {
    const int i = f.row[q];
    if (i < 0 || i == r || !row_live(*w, i) || a.where[i] < 0) continue;
    if (tied_class(row_class(*w, i), true)) ++t->T;
    const double val = f.value[q];
    const CoefClass cls = classify(*w, i, std::fabs(val - a.values[a.where[i]] * wk));
    if (cls == CoefClass::kCancelled && val != 0.0) --v->fill;
    if (cls == CoefClass::kAcceptable && val == 0.0) ++v->fill;
    if (cls == CoefClass::kUnsafe) return false;
    w->visited[i] = 1;
  }
  // Rows of j not visited above have no entry in k, so the substitution creates one of size |a_ij
  // * wk|. Clearing each flag here leaves them ready for the next column.
  for (int e = 0; e < a.size(); ++e) {
    const int i = a.rows[e];
    if (i == r) continue;
    if (w->visited[i]) {
      w->visited[i] = 0;
      continue;
    }
    const double x = std::fabs(a.values[e] * wk);
    if (x > w->ztol) ++v->new_entries;
    const CoefClass cls = classify(*w, i, x);
    if (cls == CoefClass::kAcceptable) ++v->fill;
    if (cls == CoefClass::kUnsafe) return false;
  }
  return true;
}

void count_pivot_columns(const EliminationWork &w, int j, double d, Tally *t) {
  const RowBuffer &b = w.pivot_row;
  for (int e = 0; e < b.size(); ++e) {
    const int k = b.cols[e];
    if (k == j) continue;
    ++t->No;
    t->N1 += w.ctx->col_status[k] == 1;
    (column_integer(w, k) ? t->Nint : t->Ncont) += 1;
    t->Npos += b.values[e] > 0;
    // A positive ratio means the entry has the sign of the pivot d.
    t->Nsame += b.values[e] / d > 0;
  }
}

// The classes of j's other rows; false rejects.
bool survey_rows(const EliminationWork &w, int r, Tally *t) {
  const ColumnBuffer &a = w.column;
  const int Lr = row_entries(w, r), rcls = row_class(w, r);
  for (int e = 0; e < a.size(); ++e) {
    const int i = a.rows[e];
    if (i == r) continue;
    const int k = row_class(w, i), sense = row_sense(w, i);
    if (k == kRowVariableBound && sense != kSenseEqual)
      (sense * a.values[e] > 0 ? t->V12p : t->V12m) += 1;
    if (tied_class(k, false)) ++t->T;
    bool applied = false;
    if (Lr != 2) {
      if (t->p2528) {
        // A pivot row of class 25 or 28 tolerates only these four classes among j's other rows.
        if (k != 25 && k != 28 && k != 1 && k != 2) return false;
        applied = true;
      } else if ((k == 25 || k == 28) && rcls != 1 && rcls != 2) {
        if (t->F == 0) return false;
        ++t->C2528;
        ++t->O;
        applied = true;
      }
    }
    if (t->F != 0 && !applied) {
      if (set_class(k)) {
        const double z = k == kRowSetPackingReversed ? -a.values[e] : a.values[e];
        // Opposite directions merge into a set row: x_j + a + b = 1 put into c - x_j <= 0 gives a
        // + b + c <= 1. Equal directions mix signs: put into x_j + c <= 1 it gives c - a - b <= 0.
        if ((z > 0) == (t->F > 0)) {
          ++t->S;
        } else {
          ++t->Vopp;
          // Both rows lose j, so rows of 5 and 4 entries merge into one of at most 5 - 2 + 4 = 7.
          t->u = std::max(t->u, row_entries(w, i) - 2 + Lr);
          t->nmin = std::min(t->nmin, row_entries(w, i));
        }
      } else {
        ++t->O;
      }
    }
    if (set_class(k) && row_entries(w, i) - sense_magnitude(sense) > 2 && t->F == 0) ++t->Tset;
  }
  return true;
}

// Rules a to f: true rejects.
bool structure_rejects(const EliminationWork &w, int r, int j, bool paired, const Tally &t) {
  const int cj = w.ctx->col_status[j], Lr = row_entries(w, r), rcls = row_class(w, r);
  const int nb = w.pivot_row.size();
  const bool continuous = !column_integer(w, j);
  // One continuous and one integer column beside j pass (product 1); one and two do not (product
  // 2).
  if (cj > 2 && nb > 2 && continuous &&
      (t.N1 > 0 || (t.Ncont > 0 && t.Nint > 0 && t.Ncont * t.Nint > 1)))
    return true;
  if (t.V12p == 1 && t.V12m == 1 && continuous) return true;
  if (t.C2528 > 0 && (t.Vopp + t.O == 0 || Lr > 3)) return true;
  // Without an opposite set row, any S or O row suffices to reject here. With one, rejection also
  // needs a pivot row longer than 3 and surveyed rows that do not add up to col_status[j] - 1.
  if (t.F != 0 && (t.S > 0 || t.O > 0 || (t.Vopp > 1 && t.u > 49 && t.nmin < 49)) && Lr > 2 &&
      cj > 2 && (t.O + t.Vopp + t.S != cj - 1 || t.Vopp == 0) && (Lr > 3 || t.Vopp == 0))
    return true;
  // The only rule that `paired` lifts.
  if (set_class(rcls) && t.Vopp == 0 && cj == 2 && Lr > 3 && !paired) return true;
  return t.Tset > 0 && t.F == 0 && (rcls != 1 || (nb > 3 && t.Nsame > 0 && t.Nsame < nb - 1)) &&
         nb > 2;
}

// A two-entry pivot row: the range j's bounds give the other column h must be moderate.
bool sensible_transfer(const EliminationWork &w, int r, int j, double d) {
  // Solves d * x_j + g * x_h = rhs for x_h at j's bounds. With d = 1, g = -2, rhs = 4 and j in [0,
  // 10], h rises with j and gets [-2, 3].
  const RowBuffer &b = w.pivot_row;
  const int e = b.cols[0] == j ? 1 : 0;
  const int h = b.cols[e];
  const double g = b.values[e];
  const BbColumnBounds bh = mippresl_column_bounds(w.ctx, h), bj = mippresl_column_bounds(w.ctx, j);
  if (!column_integer(w, h) && bh.lo_finite && bh.up_finite) return true;
  const double rhs = w.ctx->rhs[r];
  const bool rising = d * g <= 0;  // h grows with j
  const bool lo_known = rising ? bj.lo_finite : bj.up_finite;
  const bool up_known = rising ? bj.up_finite : bj.lo_finite;
  const double low = lo_known ? (rhs - d * (rising ? bj.lo : bj.up)) / g : 0;
  const double up = up_known ? (rhs - d * (rising ? bj.up : bj.lo)) / g : 0;
  if ((lo_known || bh.lo_finite) && (up_known || bh.up_finite)) {
    const double lo = lo_known ? (bh.lo_finite ? std::max(bh.lo, low) : low) : bh.lo;
    const double hi = up_known ? (bh.up_finite ? std::min(bh.up, up) : up) : bh.up;
    if (column_integer(w, h) && ((up_known && hi > 1e8) || (lo_known && lo < -1e8))) return false;
    const double range = hi - lo;
    if (range <= 1000) return true;
    const double lh = w.ctx->lower[h], uh = w.ctx->upper[h];
    const double lj = w.ctx->lower[j], uj = w.ctx->upper[j];
    // A range between 1000 and 1e6 passes only within ten times j's own bounds: j in [0, 2000]
    // with x_h = 20 * x_j gives 40000, above 20000, and is refused for an integer h in [0, 1e6].
    return std::max(lh, 10 * lj) <= lo && hi <= std::min(uh, 10 * uj) && range <= 1e6;
  }
  // Here one side of h stays unbounded, so only a bound that h newly gains from j is checked for
  // size.
  if (!bh.lo_finite && lo_known) return low >= -1000;
  if (!bh.up_finite && up_known) return up <= 1000;
  return true;
}

}  // namespace

// Expects row r and column j already gathered in w. `accepted` is set only after the last test, so
// each early return is a rejection whose counts may be partial.
PivotVerdict mipeli_accept_pivot(EliminationWork *w, int r, int j, double d, bool paired) {
  PivotVerdict v;
  const RowBuffer &b = w->pivot_row;
  // The pivot row and column vanish, their shared entry counted once: 3 and 2 entries start the
  // fill at -4.
  v.fill = 1 - w->column.size() - b.size();
  Tally t;
  t.nmin = w->n;
  const int Lr = row_entries(*w, r), rcls = row_class(*w, r);
  if (Lr > 2 && set_class(rcls)) {
    const int sr = rcls == kRowSetPackingReversed ? -1 : 1;
    t.F = sr * d < 0 ? -1 : 1;
    t.nmin = Lr;
  }
  t.p2528 = Lr > 2 && (rcls == 25 || rcls == 28);
  if (w->ctx->col_status[j] == 2) {
    if (!two_row_fill(w, r, j, d, &v, &t)) return v;
  }
  count_pivot_columns(*w, j, d, &t);
  if (w->ctx->col_status[j] != 2) {
    for (int e = 0; e < b.size(); ++e) {
      const int k = b.cols[e];
      if (k == j || w->ctx->col_status[k] <= 0) continue;
      if (!column_fill(w, r, k, b.values[e] / d, &v, &t)) {
        clear_visited(w);
        return v;
      }
    }
  }
  if (!survey_rows(*w, r, &t) || structure_rejects(*w, r, j, paired, t)) return v;
  // With tied rows touched, j must be a positive combination of the other columns with no
  // constant, as in -x_j + a + b = 0, where x_j = a + b.
  if (t.T > 0 && !(std::fabs(w->ctx->rhs[r]) < w->ztol &&
                   ((t.Npos == t.No && d < 0) || (t.Npos == 0 && d > 0))))
    return v;
  if (b.size() == 2 && !sensible_transfer(*w, r, j, d)) return v;
  v.accepted = true;
  return v;
}
