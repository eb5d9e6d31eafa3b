/*
 * Cuts one variable's range of a search box into two to four children, scores points by their
 * constraint violation and raises the global floor. The entry routine packs its arguments into a
 * SplitContext and picks a rule by split type; each rule ends in add_child, often through
 * pair_split. All children are formed in the same holder box, which is overwritten each time and
 * put back once the rule has returned. A failed append ends the split at once and its code travels
 * up unchanged.
 */
#include "global/gop_split.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "global/global_params.h"
#include "global/gop_boxlist.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "zunka.h"

namespace {

constexpr int kConstraintProgram = 1;

// What every child shares: where it goes, the holder it is formed in and how its key is made.
struct SplitContext {
  GopBoxList *list;
  GopBoxList *box;
  int var;
  double p;  // the point coordinate every child starts from
  double ptval;
  int mptype;
  SolverModel *om, *am;
  // While this is false, om, am, work, root and flags are not read.
  bool keyed;
  // Room for at least nvars doubles; each keyed child overwrites it.
  double *work;
  const GopBoxList *root;
  const int *flags;
};

double midpoint(double lo, double hi) {
  return 0.5 * (lo + hi);
}

// Both comparisons are strict, so an end of the range does not count as inside, and neither does a
// NaN.
bool strictly_inside(double s, double lo, double hi) {
  return lo < s && s < hi;
}

// Forms the child [lo, hi] in the holder and appends it. Only the split variable's bounds change,
// so the child keeps the parent's range in the other variables.
int add_child(const SplitContext &c, double lo, double hi) {
  GopBoxList &h = *c.box;
  h.lb[c.var] = lo;
  h.ub[c.var] = hi;
  h.pt[c.var] = c.p;
  h.ptval[0] = c.ptval;
  h.mptype[0] = c.mptype;
  if (gopbbman_box_append(c.list, &h, 1) != 0) return ZKERR_OUT_OF_MEMORY;
  if (!c.keyed) return 0;
  GopBoxList &l = *c.list;
  const int n = l.nvars;
  // The point is read from the list's copy, at the slot just filled, because the append may have
  // snapped it into the child's range; the holder still has the unsnapped coordinate.
  std::memcpy(c.work, l.pt + static_cast<ptrdiff_t>(l.box_ndx) * n, sizeof(double) * n);
  l.ptinf[l.box_ndx] = gopbbman_point_key(c.om, c.am, c.root, c.flags, c.work, nullptr);
  return 0;
}

// Two children [lo, s] and [s, hi]. A split point that is not strictly inside the range would
// leave the open interval between the ends uncovered, so the midpoint takes its place.
int pair_split(const SplitContext &c, double lo, double hi, double s) {
  if (!strictly_inside(s, lo, hi)) s = midpoint(lo, hi);
  if (int rc = add_child(c, lo, s)) return rc;
  return add_child(c, s, hi);
}

// The first candidate of point mode 3 moves p away from its nearer end; the second the other
// way. The first strictly between the sixth points is taken, else the midpoint.
double away_from_end_point(double lo, double hi, double p) {
  // With [0, 12] the limits are 2 and 10. p = 3 is nearer the low end and gives 3.3; p = 11 gives
  // 9.9; p = 1 offers 1.1 and 0.9, both below 2, so the result is the midpoint 6.
  const double q1 = (5 * lo + hi) / 6, q5 = (lo + 5 * hi) / 6;
  const bool near_lo = p - lo < hi - p;
  double first, second;
  if (p > 0) {
    first = near_lo ? 1.1 * p : 0.9 * p;
    second = near_lo ? 0.9 * p : 1.1 * p;
  } else if (p < 0) {
    // For a negative p the factor 0.9 moves up and 1.1 moves down, so the factors trade places.
    first = near_lo ? 0.9 * p : 1.1 * p;
    second = near_lo ? 1.1 * p : 0.9 * p;
  } else {
    first = near_lo ? 0.1 : -0.1;
    second = -first;
  }
  if (q1 < first && first < q5) return first;
  if (q1 < second && second < q5) return second;
  return midpoint(lo, hi);
}

int split_by_point_mode(const SplitContext &c, double lo, double hi, int mode, double width,
                        double flt_tol) {
  const double p = c.p;
  switch (mode) {
    case 0:
      return pair_split(c, lo, hi, midpoint(lo, hi));
    case 1:
    case 2: {
      const double s = mode == 1 ? p : p + flt_tol;
      // A cut must lie more than width from both ends. In [0, 10] with width 1, a cut at 1 becomes
      // 5, and a range no wider than 2 * width is always halved.
      const bool near_end = !(s > lo + width && s < hi - width);
      return pair_split(c, lo, hi, near_end ? midpoint(lo, hi) : s);
    }
    case 3:
      return pair_split(c, lo, hi, away_from_end_point(lo, hi, p));
    case 4:
      if (!strictly_inside(p, lo, hi)) return pair_split(c, lo, hi, midpoint(lo, hi));
      // Three children: [0, 10] with p = 5 gives [5, 10], [0, 4.5] and [4.5, 5]. When p is zero or
      // negative, 0.9 * p is not below p, so pair_split halves [lo, p] instead.
      if (int rc = add_child(c, p, hi)) return rc;
      return pair_split(c, lo, p, 0.9 * p);
    default:
      // A cut at 0 separates the signs when the range spans zero: [-1, 4] gives [-1, 0] and [0,
      // 4], while [2, 6] is halved at 4. The other calls with 0 work the same way.
      return pair_split(c, lo, hi, 0);
  }
}

int split_at(const SplitContext &c, double lo, double hi, double x, double width) {
  // A distance of exactly width is accepted here, unlike in point modes 1 and 2.
  const bool usable =
      strictly_inside(x, lo, hi) && std::fabs(x - lo) >= width && std::fabs(hi - x) >= width;
  return pair_split(c, lo, hi, usable ? x : midpoint(lo, hi));
}

// Type 5 at an end: the degenerate child at the end, the thin band beside it and the rest.
int split_off_end(const SplitContext &c, double lo, double hi, double x, double delta_tol) {
  if (x == lo) {
    // The clamp keeps the band inside the range when delta_tol exceeds it. For [0, 10], x = 0 and
    // delta_tol 0.01 the children are [0.01, 10], [0, 0.01] and [0, 0], in that order.
    const double e = std::min(x + delta_tol, hi);
    if (int rc = add_child(c, e, hi)) return rc;
    if (int rc = add_child(c, x, e)) return rc;
  } else {
    const double e = std::max(x - delta_tol, lo);
    if (int rc = add_child(c, lo, e)) return rc;
    if (int rc = add_child(c, e, x)) return rc;
  }
  // Only the point child starts from x. If that differs from the box's own point, a best or local
  // kind becomes its moved counterpart; other kinds stay as they are.
  SplitContext at_end = c;
  at_end.p = x;
  if (x != c.p && (c.mptype == kPointBest || c.mptype == kPointLocal))
    at_end.mptype = c.mptype == kPointBest ? kPointMovedBest : kPointMovedLocal;
  return add_child(at_end, x, x);
}

// Types 2 to 5: cuts around a point of interest x. The band around x that the narrower forms
// would drop is a child of its own.
int split_around(const SplitContext &c, double lo, double hi, int type, double x, double width,
                 double delta_tol) {
  // The match with an end is exact. An x merely close to an end fails the band test further down
  // and gets the plain split at 0 or the midpoint.
  if (x == lo && x + width <= hi) {
    if (type == 5) return split_off_end(c, lo, hi, x, delta_tol);
    return pair_split(c, lo, hi, x + width);
  }
  if (x == hi && lo <= x - width) {
    if (type == 5) return split_off_end(c, lo, hi, x, delta_tol);
    return pair_split(c, lo, hi, x - width);
  }
  if (!(x - width > lo && x + width < hi)) return pair_split(c, lo, hi, 0);
  // For [0, 10], x = 4 and width 1, types 2 and 4 give [0, 3], [3, 5] and [5, 10]; type 3 also
  // cuts at x, giving [3, 4] and [4, 5]. Type 5 with x away from the ends takes the default.
  switch (type) {
    case 2:
      if (int rc = add_child(c, lo, x - width)) return rc;
      if (int rc = add_child(c, x - width, x + width)) return rc;
      return add_child(c, x + width, hi);
    case 3:
      if (int rc = add_child(c, lo, x - width)) return rc;
      if (int rc = add_child(c, x - width, x)) return rc;
      return pair_split(c, x, hi, x + width);
    case 4:
      if (int rc = add_child(c, lo, x - width)) return rc;
      return pair_split(c, x - width, hi, x + width);
    default:
      return pair_split(c, lo, hi, 0);
  }
}

// Sum of the violations of rows [first, last) of `model`'s constraint list at the point.
double row_violation_sum(SolverModel *model, int first, int last, const double *point) {
  const InstructionList *rows = model->nlp_code->lists[kConstraintProgram];
  double sum = 0;
  for (int i = first; i < last; ++i) {
    double v = 0;
    if (executenlp_run(model, 1, kConstraintProgram, i, 0, 0, 0, point, nullptr, nullptr, &v,
                       nullptr, nullptr, nullptr) != 0)
      continue;
    const char type = rows->row_type[i];
    // A 'G' row counts only negative values, an 'L' row only positive ones, and other types both:
    // v = -2 adds 2 for 'G' and nothing for 'L'. A row whose evaluation fails adds nothing.
    if ((v > 0 && type != 'G') || (v < 0 && type != 'L')) sum += std::fabs(v);
  }
  return sum;
}

int constraint_rows(const SolverModel *model) {
  const NlpCode *code = model->nlp_code;
  if (!code || !code->lists[kConstraintProgram]) return 0;
  return code->lists[kConstraintProgram]->num_rows;
}

}  // namespace

int gopbbman_split_box(GopBoxList *list, GopBoxList *box, int var, int type, double x,
                       int point_mode, double width, double flt_tol, double delta_tol,
                       SolverModel *om, SolverModel *am, int keyed, double *work,
                       const GopBoxList *root, const int *flags, double p) {
  // Read before the first child is formed, since add_child overwrites these bounds.
  const double lo = box->lb[var], hi = box->ub[var];
  const SplitContext c{list, box, var,        p,    box->ptval[0], box->mptype[0],
                       om,   am,  keyed != 0, work, root,          flags};
  int rc;
  if (type == 0)
    rc = split_by_point_mode(c, lo, hi, point_mode, width, flt_tol);
  else if (type == 1)
    rc = split_at(c, lo, hi, x, width);
  else if (type >= 2 && type <= 5)
    rc = split_around(c, lo, hi, type, x, width, delta_tol);
  else
    rc = pair_split(c, lo, hi, 0);
  // Reached after a failed append too, so the caller gets its holder back on every path.
  box->lb[var] = lo;
  box->ub[var] = hi;
  box->pt[var] = p;
  box->ptval[0] = c.ptval;
  box->mptype[0] = c.mptype;
  return rc;
}

double gopbbman_point_key(SolverModel *om, SolverModel *am, const GopBoxList *root,
                          const int *flags, const double *point, double *out) {
  const int om_rows = constraint_rows(om);
  const double s1 = row_violation_sum(om, 0, om_rows, point);
  // The max makes the row range empty when am has no more rows than om. Sums of 3 and 4 give a key
  // of 5.
  const double s2 = row_violation_sum(am, om_rows, std::max(om_rows, constraint_rows(am)), point);
  double key = std::sqrt(s1 * s1 + s2 * s2);
  const NlpVarTable &vars = om->nlp_code->vars;
  const double t = om->gop_params->gop_boxtol;
  for (int j = 0; j < vars.count && j < root->nvars; ++j) {
    if (flags[j] != 1) continue;
    const double w = vars.upper[j] - vars.lower[j], r = root->ub[j] - root->lb[j];
    // The strict test keeps a zero width out of the division when the tolerance is 0. A root width
    // of 10 against a model width of 2 multiplies the key by 5; a key of 0 stays 0.
    if (w >= t && r >= t && w > t) key *= r / w;
  }
  if (out) *out = key;
  return key;
}

void gopbbman_update_floor(const GopBoxList *list, const GopBoxList *curr_box, double *floor) {
  double m = curr_box->floorval[0];
  // An empty list has box_ndx -1 and leaves the current box's floor as the minimum. With floors 5,
  // 4 and 7, an old value of 3 rises to 4, but an old value of 4.5 stays.
  for (int i = 0; i <= list->box_ndx; ++i) m = std::min(m, list->floorval[i]);
  *floor = std::max(*floor, m);
}
