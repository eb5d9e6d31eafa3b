// Column classification: lock counting per column, partner rows, switch detection, the second
// pass over dominated integer columns and the row pass; then the refinement of classes 3, 4 and
// 6 and the big-M marks.
#include "mipdata/column_classes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/row_classes.h"
#include "model/solver_model.h"

namespace {

// Bounds at or beyond this size count as absent in runs_free and detect_two_row_switch; the other
// bound tests here compare with kActivityInfinity instead.
constexpr double kBoundInfinity = 1e30;
// Caps each of the two candidate lists of detect_two_row_switch; columns met after a list is full
// are dropped, so their switch goes unmarked.
constexpr int kMaxSwitchPartners = 10;

// The bounds, costs and right-hand sides the classification reads: the caller's arrays or the
// model's.
struct ColumnData {
  const BbLpData *d;
  // Held by reference, so the caller's input must outlive this object.
  const BbColClassInput &in;
  const double *lower, *upper, *rhs;
  // The cost comes back unsigned by the objective sense; callers multiply it by obj_sign before
  // testing its direction.
  double cost(int j) const {
    return in.objective ? in.objective[j] : bblpdata_objective_coef(d, j);
  }
  bool uses(int j) const { return !in.col_filter || in.col_filter[j] >= 0; }
  // Without an integer map no column counts as integer or binary, which turns off switch detection
  // and the dominated-column pass.
  bool is_integer(int j) const { return in.int_map && in.int_map[j] >= 0; }
  bool is_binary(int j) const { return is_integer(j) && lower[j] == 0 && upper[j] == 1; }
  // The cast keeps class codes above 127 from turning negative where char is signed. Without
  // caller classes every row reads as 0.
  int row_class(int r) const {
    return in.row_classes ? static_cast<unsigned char>(in.row_classes[r]) : 0;
  }
  // Reads the class stored in the record, which need not equal the caller's row_class(r). The
  // variable-bound lock counts nu12 and nd12 use this one, while k7 and k12 use the caller's.
  int own_row_class(int r) const { return static_cast<unsigned char>(d->row_class[r]); }
};

ColumnData column_data(const BbLpData *d, const BbColClassInput &in) {
  const SolverModel *m = in.model;
  // Each array falls back to the model on its own. With no model a missing array stays null, and
  // classify_column reads both bounds without a check, so lower and upper must come from one
  // source or the other.
  return {d, in, in.lower ? in.lower : (m ? m->lower : nullptr),
          in.upper ? in.upper : (m ? m->upper : nullptr), in.rhs ? in.rhs : (m ? m->rhs : nullptr)};
}

bool is_switch_partner_class(int c) {
  return c == kRowBinarySwitch || c == kRowBinarySwitchTight || c == kRowBinarySwitchWeak;
}

// The structural entries of a row (its terms without the slack).
int structural_terms(const BbLpData *d, int r) {
  // An L or G row counts its slack in term_count, so a count of 3 means two structural columns
  // there but three in an equality row.
  const int sense = d->row_sense[r];
  return d->term_count[r] - (sense == kSenseLess || sense == kSenseGreater ? 1 : 0);
}

// The lock counts of one column.
struct Locks {
  // nt counts the locking rows, nu and nd the up and down locks among them; nt - nu - nd is
  // therefore the number of equality entries. The 12 variants count only locks from variable-bound
  // rows, and a row index of -1 means no such row was met.
  int nt = 0, nu = 0, nd = 0, nu12 = 0, nd12 = 0, flag_up = 0, flag_down = 0;
  int last_up = -1, last_down = -1, last_equal = -1, vb_up_row = -1, vb_down_row = -1;
  int k7 = 0, k12 = 0;
  bool positive = false, negative = false;  // orientations in set-packing rows
  double single_coef = 0;
};

Locks count_locks(BbLpData *d, const ColumnData &c, int j) {
  Locks k;
  const BbColumnEntries col = bblpdata_column_entries(d, j);
  for (int e = 0; e < col.count; ++e) {
    const int r = lmatrix_plain_index(col.rows[e]);
    const double a = col.values[e];
    const int sense = d->row_sense[r];
    if (a == 0 || sense == kSenseFree) continue;
    const int cls = c.row_class(r);
    if (c.in.row_classes) {
      // The odd binary forcing classes count as packing rows only for a column whose coefficient
      // is not 1 or -1.
      const bool odd =
          (cls == kRowOddBinaryForcing || cls == kRowOddBinaryForcingReversed) && std::fabs(a) != 1;
      if (cls == kRowSetPacking || cls == kRowSetPackingReversed || odd) {
        d->col_flags[j] |= kColInPackingRow;
        if (structural_terms(d, r) > 2) {
          // The orientation flips once for a reversed or a G row. A coefficient 1 sets positive in
          // a plain L packing row and negative in a reversed one; classify_column later looks for
          // columns that have both.
          const double s = cls == kRowSetPackingReversed || sense < 0 ? -1 : 1;
          (s * a >= 0 ? k.positive : k.negative) = true;
        }
      }
      k.k7 += is_switch_partner_class(cls);
      k.k12 += cls == kRowVariableBound;
      // Leaves before nt is raised, so a skipped row adds no lock of any kind.
      if (cls == kRowSkipped) continue;
    }
    const int flags = d->row_flags[r];
    const bool vb = c.own_row_class(r) == kRowVariableBound;
    k.nt += 1;
    // Overwritten by each counted row; lock_class reads it only when nt is 1, where it is the sole
    // coefficient.
    k.single_coef = a;
    int t;
    // A row acting as L or G takes its direction from the flag, not from its sense. With a = -2, a
    // row acting as G gives an up lock and one acting as L a down lock.
    if (flags & (kRowActsGreater | kRowActsLess)) {
      const bool up = (a > 0 && (flags & kRowActsLess)) || (a < 0 && (flags & kRowActsGreater));
      t = up ? 1 : -1;
      (up ? k.flag_up : k.flag_down) += 1;
    } else {
      t = sense * a > 0 ? 1 : sense * a < 0 ? -1 : 0;
    }
    if (t > 0) {
      k.nu += 1, k.last_up = r;
      if (vb) k.nu12 += 1, k.vb_up_row = r;
    } else if (t < 0) {
      k.nd += 1, k.last_down = r;
      if (vb) k.nd12 += 1, k.vb_down_row = r;
    } else {
      // Only an equality row without an acting flag gets here; it raises nt but neither nu nor nd.
      k.last_equal = r;
    }
  }
  return k;
}

bool is_down_partner_class(int c) {
  return c == kRowSetPacking || c == kRowSetCovering || c == kRowOddBinaryForcing ||
         c == kRowSetPackingReversed || c == kRowSetCoveringReversed;
}

// The single row that locks the column in the one direction all other rows leave free.
int partner_row(const ColumnData &c, const Locks &k) {
  // The caller asks only when nt is nu + 1 or nd + 1. An equality entry then uses up that one
  // extra row, so it is the column's only equality row and the partner.
  if (k.last_equal >= 0) return k.last_equal;
  const int up = k.last_up, down = k.last_down;
  // With no equality row and no down lock, nt equals nu, so the test passes only for a column with
  // exactly one up lock.
  if (up >= 0 && down < 0) return k.nt == k.nd + 1 ? up : -1;
  if (down >= 0 && up < 0) return k.nt == k.nu + 1 ? down : -1;
  // One lock each way makes both rows eligible, so the row classes decide. The down row wins if it
  // is a packing, covering or odd forcing row, or if the up row is not a set-like row and one of
  // the listed classes applies; otherwise the up row wins.
  if (k.nu == 1 && k.nd == 1) {
    const int cu = c.row_class(up), cd = c.row_class(down);
    const bool up_is_set_row =
        is_down_partner_class(cu) || cu == kRowUnitBinary || cu == kRowOddBinary;
    if (is_down_partner_class(cd) ||
        (!up_is_set_row &&
         (cd == kRowUnitBinary || cd == kRowBinaryKnapsack || cd == kRowOddBinary ||
          cu == kRowContinuous || cu == kRowContinuousUniform)))
      return down;
    return up;
  }
  // With nu = 3 and nd = 1, nt is 4 = nu + 1, and the lone down row is the partner.
  if (k.nt == k.nu + 1) return down;
  return k.nt == k.nd + 1 ? up : -1;
}

// The other column of a variable-bound row.
int other_column(const BbLpData *d, int r, int j) {
  const SparseMatrix *rm = d->row_matrix;
  if (!rm) return -1;
  // Returns the first other column with a nonzero coefficient, which is the only one in a
  // two-column row.
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int o = lmatrix_plain_index(rm->index[e]);
    if (o != j && rm->value[e] != 0) return o;
  }
  return -1;
}

int lock_class(const ColumnData &c, const Locks &k, int j) {
  // Must come first: with nt = 0 the next test, nu == nt, would also hold and report an unlocked
  // column as locked up.
  if (k.nt == 0) return kColUnlocked;
  if (k.nu == k.nt) return kColLockedUp;
  if (k.nd == k.nt) return kColLockedDown;
  if (k.nu == 0 && k.nd == 0) {
    if (k.nt > 1) return kColEqualityOnly;
    const double l = c.lower[j], u = c.upper[j], a = k.single_coef;
    if (l > -kActivityInfinity && u < kActivityInfinity) return kColSingleBounded;
    // The side that matters follows the coefficient: with lower 0 and an upper bound above
    // kActivityInfinity, a coefficient 2 gives kColSingleOpen and -2 gives kColSingleEquality.
    if ((u > kActivityInfinity && a > 0) || (l < -kActivityInfinity && a < 0))
      return kColSingleOpen;
    return kColSingleEquality;
  }
  // Catches every mix of inequality and equality locks, including locks both ways plus an
  // equality. The tests below can therefore rely on nt = nu + nd.
  if (k.nt != k.nu + k.nd) return kColLockedEquality;
  // Holds when the only down lock comes from a variable-bound row. It is tested before the up
  // case, so a column with one up and one down lock, both from such rows, becomes kColVbDownLock.
  if (k.nt == k.nu + k.nd12 && k.nd12 == 1) return kColVbDownLock;
  if (k.nt == k.nd + k.nu12 && k.nu12 == 1) return kColVbUpLock;
  return kColLockedBoth;
}

// A costed binary y of class 4 whose single variable-bound row x + w y (sense +-1, right-hand
// side 0) bounds an integer x from 0: y switches x.
void detect_costed_switch(BbLpData *d, const ColumnData &c, int j, int cls) {
  // The cost must pull y down while all its locks hold it up, so y rises only as far as its rows
  // demand.
  if (!c.in.model || !c.is_binary(j) || cls != kColLockedDown ||
      c.cost(j) * d->obj_sign <= d->coef_tol)
    return;
  const BbColumnEntries col = bblpdata_column_entries(d, j);
  if (col.count == 0) return;
  const int r = lmatrix_plain_index(col.rows[col.count - 1]);
  const int sense = d->row_sense[r];
  if (c.row_class(r) != kRowVariableBound || (sense != kSenseLess && sense != kSenseGreater) ||
      std::fabs(c.rhs[r]) > d->coef_tol)
    return;
  const SparseMatrix *rm = d->row_matrix;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int o = lmatrix_plain_index(rm->index[e]);
    if (o == j || rm->value[e] == 0) continue;
    // In x - 10y <= 0 with x >= 0, the sense is 1 and x has coefficient 1, so the product is
    // positive: y = 0 forces x to 0, and y = 1 lets x reach 10.
    if (c.is_integer(o) && c.lower[o] == 0 && sense * rm->value[e] > 0) {
      d->col_flags[o] |= kColNoMinLevel;
      d->col_flags[j] |= kColSwitch;
    }
    return;
  }
}

// A binary y in two variable-bound rows with the same column x, one bounding x from above by a
// multiple of y and one from below: y switches x on and off.
void detect_two_row_switch(BbLpData *d, const ColumnData &c, int j, const Locks &k) {
  // A switch needs one row for each side, so a binary with fewer than two variable-bound or switch
  // rows is dismissed before its rows are walked.
  if (!c.is_binary(j) || k.k12 < 1 || k.k7 + k.k12 < 2) return;
  std::vector<int> down, up;
  const BbColumnEntries col = bblpdata_column_entries(d, j);
  const SparseMatrix *rm = d->row_matrix;
  for (int e = 0; e < col.count; ++e) {
    const int r = lmatrix_plain_index(col.rows[e]);
    const int sense = d->row_sense[r];
    const double aj = col.values[e];
    if ((sense != kSenseLess && sense != kSenseGreater) || c.row_class(r) != kRowVariableBound)
      continue;
    for (int f = rm->start[r]; f < rm->start[r + 1]; ++f) {
      const int o = lmatrix_plain_index(rm->index[f]);
      const double ao = rm->value[f];
      if (o == j || ao == 0) continue;
      const double lo = c.lower[o], uo = c.upper[o];
      // At y = 0 the row must pin x exactly at its lower bound, hence rhs = lo * ao within the
      // tolerance: x - 10y <= 3 passes for lo = 3. Fixed columns, integers with a range of 1 and
      // columns without a lower bound are skipped, and x and y must have opposite signs.
      const bool skip = lo == uo || lo <= -kBoundInfinity || (c.is_integer(o) && uo - lo == 1) ||
                        std::fabs(sense * c.rhs[r] - lo * ao * sense) >= d->coef_tol ||
                        (sense * ao) * (sense * aj) >= 0;
      // For x - 10y <= 0 the product sense * aj is -10, so x goes to down; for x - 2y >= 0 it is
      // 2, so x goes to up. A column in both lists is bounded from both sides by y.
      std::vector<int> &list = sense * aj <= 0 ? down : up;
      if (!skip && static_cast<int>(list.size()) < kMaxSwitchPartners) list.push_back(o);
      break;
    }
  }
  for (int o : down) {
    if (std::find(up.begin(), up.end(), o) == up.end()) continue;
    if (c.lower[o] == 0) {
      d->col_flags[o] |= kColNoMinLevel;
      d->col_flags[j] |= kColSwitch;
    } else if (c.in.mark_offset_switch) {
      // With a nonzero lower bound only x is marked, and only on request; y does not get
      // kColSwitch.
      d->col_flags[o] |= kColOffsetSwitched;
    }
  }
}

int classify_column(BbLpData *d, const ColumnData &c, int j, int *partner) {
  const int n = d->col_count;
  // An excluded column leaves before anything is counted, so its partner entries keep the -1 set
  // by the caller.
  if (!c.uses(j) || c.lower[j] == c.upper[j]) return kColExcluded;
  const int cflags = d->col_flags[j];
  // Such a column gets its class from the first row's acting flag alone; its locks are not counted
  // and no partner is set.
  if (cflags & kColSingletonSlack) {
    const BbColumnEntries col = bblpdata_column_entries(d, j);
    const bool acts_less =
        col.count > 0 && (d->row_flags[lmatrix_plain_index(col.rows[0])] & kRowActsLess);
    return acts_less ? kColSingleOpen : kColSingleEquality;
  }
  if (cflags & kColNonlinear) return kColNonlinearTerms;
  const Locks k = count_locks(d, c, j);
  // True when exactly one counted row is not an up lock, or exactly one is not a down lock.
  if (k.nt == k.nu + 1 || k.nt == k.nd + 1) {
    partner[n + j] = partner_row(c, k);
    if (k.last_equal >= 0) d->col_flags[j] |= kColPartnerEquality;
  }
  // The second condition rules out equality entries, as they would make nt larger than nu + nd.
  if ((k.nu == 1 || k.nd == 1) && k.nt == k.nu + k.nd) {
    d->col_flags[j] |= kColSingleLock;
    if (k.flag_up == 1 || k.flag_down == 1) d->col_flags[j] |= kColSingleFlagLock;
  }
  int cls = lock_class(c, k, j);
  // The first partner names the other column of the variable-bound row that holds the lock.
  if (cls == kColVbDownLock) partner[j] = other_column(d, k.vb_down_row, j);
  if (cls == kColVbUpLock) partner[j] = other_column(d, k.vb_up_row, j);
  if (c.in.int_map) {
    if (k.k12 == 1) detect_costed_switch(d, c, j, cls);
    detect_two_row_switch(d, c, j, k);
  }
  // Replaces the class only; partner rows and flags set above stay. Columns locked one way,
  // single-entry columns and classes 14 and 15 keep their class and get just the flag.
  if (k.positive && k.negative) {
    d->col_flags[j] |= kColPackingBothWays;
    if (cls == kColEqualityOnly || cls == kColLockedBoth || cls == kColLockedEquality)
      cls = kColPackingBoth;
  }
  return cls;
}

bool is_dominating_row_class(int c) {
  return c == kRowBinarySwitch || c == kRowVariableBound || c == kRowBinarySwitchTight ||
         c == kRowOneBinaryTight || c == kRowBinarySwitchWeak;
}

// A down lock of integer column j in row r is harmless when the row only bounds columns that
// can always move out of its way (class 3 or 4), or a column whose variable-bound lock names j.
bool is_harmless_down_lock(const BbLpData *d, const ColumnData &c, const short *classes,
                           const int *partner, int r, int j) {
  const int cls = c.row_class(r);
  if (!is_dominating_row_class(cls)) return false;
  const SparseMatrix *rm = d->row_matrix;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int o = lmatrix_plain_index(rm->index[e]);
    if (o == j || rm->value[e] == 0) continue;
    // classes is updated in place by the calling loop. A column already turned into
    // kColDominatedDown no longer passes as kColVbDownLock, so the result depends on the column
    // order.
    const int co = classes[o];
    const bool ok = co == kColLockedUp || co == kColLockedDown ||
                    (co == kColVbDownLock && partner[o] == j && cls == kRowVariableBound);
    if (!ok) return false;
  }
  return true;
}

void mark_dominated_columns(BbLpData *d, const ColumnData &c, short *classes, const int *partner) {
  for (int j = 0; j < d->col_count; ++j) {
    const int cls = classes[j];
    if (!c.is_integer(j) || c.lower[j] == c.upper[j] || !c.uses(j) ||
        (cls != kColLockedBoth && cls != kColVbDownLock && cls != kColVbUpLock))
      continue;
    int good = 0;
    bool bad = false;
    const BbColumnEntries col = bblpdata_column_entries(d, j);
    for (int e = 0; e < col.count && !bad; ++e) {
      const int r = lmatrix_plain_index(col.rows[e]);
      const double t = d->row_sense[r] * col.values[e];
      if (c.row_class(r) == kRowSkipped || d->row_sense[r] == kSenseFree) continue;
      // An up lock never stands in the way, since the class sought is for columns that can move
      // down; each down lock has to pass the test below.
      if (t > 0) good += 1;
      if (t < 0) {
        const bool harmless = is_harmless_down_lock(d, c, classes, partner, r, j);
        good += harmless;
        bad = !harmless;
      }
    }
    // At least one up lock or harmless down lock is required, so a column with none keeps its
    // class.
    if (good > 0 && !bad) classes[j] = kColDominatedDown;
  }
}

// Rows all of whose columns are class 3 or 4, single-entry, or partnered to the row.
void mark_partner_covered_rows(BbLpData *d, const short *classes, const int *partner) {
  const SparseMatrix *rm = d->row_matrix;
  const int n = d->col_count;
  for (int r = 0; r < d->row_count; ++r) {
    if (d->row_flags[r] & (kRowIgnored | kRowNonlinear)) continue;
    // Counts the covered columns that are not class 3 or 4. A row of class 3 and 4 columns only
    // ends with 0 and is not flagged here; bblpdata_refine_column_classes examines such rows.
    int counted = 0;
    bool complete = true;
    for (int e = rm->start[r]; e < rm->start[r + 1] && complete; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      const bool free_lock = classes[j] == kColLockedUp || classes[j] == kColLockedDown;
      if (partner[n + j] == r) {
        counted += !free_lock;
      } else if (!free_lock) {
        // A column with a single entry appears in no other row, so it can be adjusted for this one
        // alone.
        complete = bblpdata_column_entries(d, j).count == 1;
        counted += complete;
      }
    }
    if (complete && counted > 0) d->row_flags[r] |= kRowPartnerCovered;
  }
}

// Whether column j of class 3 or 4 can run to an infinite bound in its free direction.
bool runs_free(const ColumnData &c, int j, int cls) {
  // Valid for classes 3 and 4 only. Class 3 moves down, so bounds (-inf, 5] give true and [0, 5]
  // false; class 4 moves up, so [0, inf) gives true.
  if (c.upper[j] < kBoundInfinity) return c.lower[j] <= -kBoundInfinity && cls == kColLockedUp;
  return cls == kColLockedDown || c.lower[j] <= -kBoundInfinity;
}

bool is_lock_free_class(int cls) {
  return cls == kColLockedUp || cls == kColLockedDown;
}

// Whether the class 3/4 columns of row r (those the filter keeps) can always satisfy it: their
// contributions leave the row's binding side and are replaced by those at their opposite bounds,
// S; the row is satisfiable when the rest of the row is finite and leaves room for S. Returns
// the row flag earned (kRowAlwaysSatisfiable, kRowRefineMark for a clear shortfall, or 0).
int satisfiability_flag(const BbLpData *d, const ColumnData &c, const short *classes, int r) {
  const bool ge = d->row_sense[r] == kSenseGreater;
  // The residual is the right-hand side less the finite contributions at the binding bounds, as
  // the loop shows by adding a * bound back to take a column out. The caller must make sure the
  // row is not stale.
  double residual = ge ? d->min_residual[r] : d->max_residual[r];
  int finite = ge ? d->min_finite[r] : d->max_finite[r];
  int terms = d->term_count[r];
  double s = 0;
  bool s_infinite = false;
  const SparseMatrix *rm = d->row_matrix;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e];
    if (a == 0 || !is_lock_free_class(classes[j]) || !c.uses(j)) continue;
    const double l = c.lower[j], u = c.upper[j];
    // The bound that gives the binding side (min for G, max for L) and the opposite one.
    const bool binding_at_upper = (a > 0) != ge;
    const double bound = binding_at_upper ? u : l, other = binding_at_upper ? l : u;
    const bool bound_finite = binding_at_upper ? u < kActivityInfinity : l > -kActivityInfinity;
    const bool other_finite = binding_at_upper ? l > -kActivityInfinity : u < kActivityInfinity;
    terms -= 1;
    if (bound_finite) residual += a * bound, finite -= 1;
    if (other_finite)
      s += a * other;
    else
      s_infinite = true;
  }
  // terms still includes the slack, so terms - 1 is the number of remaining structural columns,
  // and all of them must be finite on the binding side.
  if (finite != terms - 1) return 0;
  if (s_infinite) return kRowAlwaysSatisfiable;
  // Take x + y >= 4 with y in [0, 1] and x of class 4 in [0, 5]: the residual is 4 and S is 5, so
  // x can always satisfy the row. The tolerance accepts a tie despite rounding.
  if (ge ? residual <= s + 1e-10 : residual >= s - 1e-10) return kRowAlwaysSatisfiable;
  const double margin = (std::fabs(residual) + 1) * 1e-4;
  // If x in that example only reached 3, S would fall short of 4 but exceed the margin 5 * 1e-4 =
  // 0.0005, giving kRowRefineMark. An S near zero earns no flag.
  if (ge ? s > margin : s < -margin) return kRowRefineMark;
  return 0;
}

// Class 6 columns whose locks, over the rows not always satisfiable, all point one way.
void refine_locked_both(BbLpData *d, const ColumnData &c, short *classes) {
  for (int j = 0; j < d->col_count; ++j) {
    if ((c.in.col_filter && c.in.col_filter[j] < 0) || classes[j] != kColLockedBoth ||
        (d->col_flags[j] & kColNonlinear))
      continue;
    // The k counts cover every row that still matters, the l counts only those without
    // kRowRefineMark. An entry with t = 0 raises the total but neither direction, so it keeps the
    // column from looking one-sided.
    int k = 0, k_up = 0, k_down = 0, l = 0, l_up = 0, l_down = 0;
    const BbColumnEntries col = bblpdata_column_entries(d, j);
    for (int e = 0; e < col.count; ++e) {
      const int r = lmatrix_plain_index(col.rows[e]);
      if (c.row_class(r) == kRowSkipped || d->row_sense[r] == kSenseFree ||
          (d->row_flags[r] & kRowAlwaysSatisfiable))
        continue;
      const double t = d->row_sense[r] * col.values[e];
      k += 1, k_up += t > 0, k_down += t < 0;
      if (d->row_flags[r] & kRowRefineMark) continue;
      l += 1, l_up += t > 0, l_down += t < 0;
    }
    // A column whose cost favours moving down, or that has no cost, is treated as having only up
    // locks left.
    const bool up_by_cost = c.cost(j) * d->obj_sign >= 0;
    if (k == 0) {
      classes[j] = up_by_cost ? kColRefinedUp : kColRefinedDown;
      d->col_flags[j] |= kColClassByObjective;
    } else if (k == k_up) {
      classes[j] = kColRefinedUp;
    } else if (k == k_down) {
      classes[j] = kColRefinedDown;
    } else if (l == 0) {
      // The strict k tests come first, so a loose class is given only when the marked rows had to
      // be left out. Two up locks and one down lock in a marked row give k = 3 and l = l_up = 2,
      // hence kColRefinedUpLoose. A column that passes no test stays class 6.
      classes[j] = up_by_cost ? kColRefinedUpLoose : kColRefinedDownLoose;
    } else if (l == l_up) {
      classes[j] = kColRefinedUpLoose;
    } else if (l == l_down) {
      classes[j] = kColRefinedDownLoose;
    }
  }
}

bool is_big_m_row_class(int c) {
  switch (c) {
    case kRowBinarySwitch:
    case kRowOneBinaryMixed:
    case kRowMixed:
    case kRowVariableBound:
    case kRowIntegerContinuous:
    case kRowBinarySwitchTight:
    case kRowOneBinaryTight:
    case kRowBinarySwitchWeak:
    case kRowIntegerManyContinuous:
      return true;
    default:
      return false;
  }
}

bool is_int_binary(const BbIpData *ip, int j) {
  // int_map turns the column into its position among the integers, which is what int_lower and
  // int_upper are indexed by.
  const int k = ip->int_map[j];
  return k >= 0 && ip->int_lower[k] == 0 && ip->int_upper[k] == 1;
}

// Binaries of a mixed row whose coefficient dominates the row's continuous columns (measured by
// f, their root-mean-square coefficient over their count) by the threshold, also against the
// right-hand side and the largest other coefficient.
int mark_big_m_row(BbLpData *d, const BbIpData *ip, int r, double threshold, const double *lower,
                   const double *upper, const double *rhs) {
  const SparseMatrix *rm = d->row_matrix;
  int n = 0;
  double squares = 0;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    if (ip->int_map[lmatrix_plain_index(rm->index[e])] >= 0) continue;
    n += 1;
    squares += rm->value[e] * rm->value[e];
  }
  if (n == 0) return 0;
  // Continuous coefficients 3 and 4 give f = 5 / 2 = 2.5, so a binary with coefficient 1000 has
  // ratio 400. The early return above avoids a division by zero.
  const double f = std::sqrt(squares) / n;
  double e_rhs = rhs[r], g = 0;
  int candidates = 0, entries = 0;
  // This first pass must finish before any column is marked, because the second pass needs the
  // right-hand side cleared of fixed columns and g, the largest coefficient among the unfixed
  // non-candidates.
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e];
    entries += 1;
    if (is_int_binary(ip, j) && std::fabs(a) / f >= threshold) {
      candidates += 1;
    } else if (lower[j] == upper[j]) {
      e_rhs -= a * lower[j];
    } else {
      g = std::max(g, std::fabs(a));
    }
  }
  if (candidates == 0 || candidates == entries) return 0;
  int marked = 0;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e];
    // A column marked earlier is passed over, so it is counted once even if it qualifies in
    // several rows.
    if (!is_int_binary(ip, j) || std::fabs(a) / f < threshold ||
        (d->col_flags[j] & kColStrictIntTol))
      continue;
    // The other magnitudes raise the bar only beyond 100. With e_rhs = 0, a = -1000 and g = 500, w
    // is 5, so the ratio 400 from f = 2.5 must reach 5 * threshold: 50 passes, 100 does not.
    const double w =
        std::max(1.0, std::max(std::min(std::fabs(e_rhs - a), std::fabs(e_rhs)), g)) / 100;
    if (std::max(1.0, w) * threshold <= std::fabs(a) / f) {
      d->col_flags[j] |= kColStrictIntTol;
      marked += 1;
    }
  }
  return marked;
}

// A costed integer column alone in a two-column row with a continuous column, whose coefficient
// dominates the continuous one's and points against its cost.
bool is_costed_big_m(const BbLpData *d, const BbIpData *ip, int j, double second_threshold) {
  const int k = ip->int_map[j];
  const double cost = bblpdata_objective_coef(d, j) * d->obj_sign;
  const BbColumnEntries col = bblpdata_column_entries(d, j);
  if (col.count != 1 || ip->int_lower[k] != 0 || (d->col_flags[j] & kColStrictIntTol) ||
      cost <= d->coef_tol)
    return false;
  const int r = lmatrix_plain_index(col.rows[0]);
  const int sense = d->row_sense[r];
  // Three terms in an L or G row are two structural columns and the slack.
  if ((sense != kSenseLess && sense != kSenseGreater) || d->term_count[r] != 3) return false;
  const SparseMatrix *rm = d->row_matrix;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int o = lmatrix_plain_index(rm->index[e]);
    if (ip->int_map[o] >= 0 || rm->value[e] == 0) continue;
    const double w = sense * col.values[0];
    // The first continuous column found decides. For x - 500y <= 0 and a positive cost on y, w is
    // -500, so the row opposes the cost and the ratio is 500.
    return cost * w < 0 && std::fabs(w / (sense * rm->value[e])) >= second_threshold;
  }
  return false;
}

}  // namespace

int bblpdata_classify_columns(BbLpData *data, short *classes, int *partner,
                              const BbColClassInput &in) {
  const int n = data->col_count;
  const ColumnData c = column_data(data, in);
  bblpdata_rows_changed(data);  // the partner-equality flags are set anew
  // Cleared for all columns before the loop, not inside it, since classifying one binary can set
  // kColNoMinLevel on another column, earlier or later.
  for (int j = 0; j < n; ++j)
    data->col_flags[j] &= ~(kColPartnerEquality | kColNoMinLevel | kColSwitch);
  for (int r = 0; r < data->row_count; ++r) data->row_flags[r] &= ~kRowPartnerCovered;
  std::fill(partner, partner + 2 * n, -1);
  bool any_both = false;
  for (int j = 0; j < n; ++j) {
    classes[j] = static_cast<short>(classify_column(data, c, j, partner));
    any_both |= classes[j] == kColLockedBoth;
  }
  // Needs the finished classes and partners of all columns, as a down lock is judged by the other
  // columns in its row.
  if (in.int_map && in.row_classes && any_both) mark_dominated_columns(data, c, classes, partner);
  if (data->row_matrix) mark_partner_covered_rows(data, classes, partner);
  return 0;
}

int bblpdata_refine_column_classes(BbLpData *data, short *classes, const BbColClassInput &in) {
  const ColumnData c = column_data(data, in);
  // A row with one of these bits needs no further test. kRowPartnerCovered comes from
  // bblpdata_classify_columns, which must therefore run first.
  constexpr int kDone =
      kRowPartnerCovered | kRowAlwaysSatisfiable | kRowNonlinear | kRowClassMark | kRowIgnored;
  for (int r = 0; r < data->row_count; ++r)
    data->row_flags[r] &= ~(kRowAlwaysSatisfiable | kRowClassMark);
  int marked = 0;
  for (int j = 0; j < data->col_count; ++j) {
    const int cls = classes[j];
    if (!is_lock_free_class(cls) || (in.col_filter && in.col_filter[j] < 1)) continue;
    const BbColumnEntries col = bblpdata_column_entries(data, j);
    for (int e = 0; e < col.count; ++e) {
      const int r = lmatrix_plain_index(col.rows[e]);
      const int sense = data->row_sense[r];
      if ((sense != kSenseLess && sense != kSenseGreater) || col.values[e] == 0 ||
          (data->row_flags[r] & kDone))
        continue;
      // Set before the result is known, so a row is examined once however many class 3 and 4
      // columns it holds.
      data->row_flags[r] |= kRowClassMark;
      int flag = 0;
      // One column that runs to infinity in its free direction satisfies the row by itself, so no
      // residual is needed. The other test reads the residuals and is skipped for a stale row.
      if (runs_free(c, j, cls))
        flag = kRowAlwaysSatisfiable;
      else if (!(data->row_flags[r] & kRowStale))
        flag = satisfiability_flag(data, c, classes, r);
      data->row_flags[r] |= flag;
      // Counts rows with either flag, so rows that only earned kRowRefineMark also trigger the
      // refinement below.
      marked += flag != 0;
    }
  }
  if (marked > 0) refine_locked_both(data, c, classes);
  // Both marks are scratch bits of this call; kRowAlwaysSatisfiable stays for later readers.
  for (int r = 0; r < data->row_count; ++r) data->row_flags[r] &= ~(kRowClassMark | kRowRefineMark);
  return marked;
}

int bblpdata_mark_big_m(BbLpData *data, const BbIpData *ip, double threshold,
                        double second_threshold, const double *lower, const double *upper,
                        const double *rhs) {
  if (ip->int_col_count == 0 || data->col_flags.empty() || threshold >= 1e30) return 0;
  int marked = 0;
  for (int r = 0; r < data->row_count; ++r) {
    if (!(data->row_flags[r] & kRowIgnored) &&
        is_big_m_row_class(static_cast<unsigned char>(data->row_class[r])))
      marked += mark_big_m_row(data, ip, r, threshold, lower, upper, rhs);
  }
  // Runs after the row pass, and is_costed_big_m rejects columns already marked, so no column is
  // counted twice.
  for (int k = 0; k < ip->int_col_count; ++k) {
    const int j = ip->int_col_list[k];
    if (is_costed_big_m(data, ip, j, second_threshold)) {
      data->col_flags[j] |= kColStrictIntTol;
      marked += 1;
    }
  }
  // The extra 1 tells a completed run without marks, which returns 1, from the early exit with 0.
  return marked + 1;
}
