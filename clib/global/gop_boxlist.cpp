/*
 * Keeps the open boxes in parallel arrays whose slots 0 to box_ndx are filled without gaps in
 * order of arrival, and hands them out one at a time. A box enters by being copied from slot 0 of
 * a holder, after the arrays have doubled if they were full, and leaves by being copied into slot
 * 0 of another holder while the later ones move down. The choice of the next box is a linear scan
 * that also leaves tie marks in the signs of ptinf. The geometric operations work on slot 0 and
 * keep bounds, point and point kind in step.
 */
#include "global/gop_boxlist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "global/global_params.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {

constexpr double kNoFloor = -1e30;
constexpr double kNone = 1e30;
constexpr double kContainSlack = 1e-15;
constexpr double kSnapSlack = 1e-10;
constexpr double kTieSlack = 1e-10;
// Caps the infeasibility a box brings into the smallest-floor choice: 1e30 (unknown) and 5e4 both
// count as 1e4.
constexpr double kKeyCap = 1e4;
constexpr double kWholeSlack = 1e-6;
constexpr double kRelFloor = 1e-10;

// The kind of a point that had to move: an incumbent or a local solution is no longer one.
int32_t moved_kind(int32_t kind) {
  if (kind == kPointBest) return kPointMovedBest;
  if (kind == kPointLocal) return kPointMovedLocal;
  return kind;
}

// The slot is widened before the multiplication, so slot * n cannot overflow an int on a long list
// of large boxes.
double *vec(double *base, int slot, int n) {
  return base + static_cast<ptrdiff_t>(slot) * n;
}

// The per-box arrays of a list, so that growth and copies treat them alike.
struct SlotArrays {
  int32_t *node_no;
  double *floorval, *lb, *ub, *pt, *ptval, *ptinf;
  int32_t *mptype;
};

// Copies pointers only: the result and the list name the same memory, so just one of them may free
// it.
SlotArrays arrays_of(const GopBoxList &l) {
  return {l.node_no, l.floorval, l.lb, l.ub, l.pt, l.ptval, l.ptinf, l.mptype};
}

void free_arrays(SlotArrays &a) {
  std::free(a.node_no);
  std::free(a.floorval);
  std::free(a.lb);
  std::free(a.ub);
  std::free(a.pt);
  std::free(a.ptval);
  std::free(a.ptinf);
  std::free(a.mptype);
  // Nulls the pointers of this record only; a list that was given the same ones still holds them.
  a = {};
}

// Allocates every array of `capacity` zeroed slots in the record's order; stops at the first
// failure and returns 2001 with the arrays made so far left in `a`.
int allocate_arrays(SlotArrays &a, int capacity, int n) {
  const uint64_t c = static_cast<uint64_t>(capacity), cn = c * static_cast<uint64_t>(n);
  int rc = mem_calloc_ints(&a.node_no, c, __FILE__, __LINE__);
  if (rc == 0) rc = mem_calloc_doubles(&a.floorval, c, __FILE__, __LINE__);
  if (rc == 0) rc = mem_calloc_doubles(&a.lb, cn, __FILE__, __LINE__);
  if (rc == 0) rc = mem_calloc_doubles(&a.ub, cn, __FILE__, __LINE__);
  if (rc == 0) rc = mem_calloc_doubles(&a.pt, cn, __FILE__, __LINE__);
  if (rc == 0) rc = mem_calloc_doubles(&a.ptval, c, __FILE__, __LINE__);
  if (rc == 0) rc = mem_calloc_doubles(&a.ptinf, c, __FILE__, __LINE__);
  if (rc == 0) rc = mem_calloc_ints(&a.mptype, c, __FILE__, __LINE__);
  return rc;
}

void set_arrays(GopBoxList &l, const SlotArrays &a) {
  l.node_no = a.node_no;
  l.floorval = a.floorval;
  l.lb = a.lb;
  l.ub = a.ub;
  l.pt = a.pt;
  l.ptval = a.ptval;
  l.ptinf = a.ptinf;
  l.mptype = a.mptype;
}

// Copies box `from` of `src` into slot `to` of `dst` (the vectors have src's nvars entries).
void copy_slot(const GopBoxList &src, int from, GopBoxList &dst, int to) {
  const int n = src.nvars;
  const size_t bytes = sizeof(double) * static_cast<size_t>(std::max(n, 0));
  dst.node_no[to] = src.node_no[from];
  dst.floorval[to] = src.floorval[from];
  dst.ptval[to] = src.ptval[from];
  dst.ptinf[to] = src.ptinf[from];
  dst.mptype[to] = src.mptype[from];
  // With no variables the scalars above are still copied and the vectors are left alone.
  if (bytes == 0) return;
  std::memcpy(vec(dst.lb, to, n), vec(src.lb, from, n), bytes);
  std::memcpy(vec(dst.ub, to, n), vec(src.ub, from, n), bytes);
  std::memcpy(vec(dst.pt, to, n), vec(src.pt, from, n), bytes);
}

// Doubles the capacity. The new arrays are all made before any is installed, so a failure
// leaves the list exactly as it was.
int grow(GopBoxList &list) {
  // A list set up with capacity 0 grows to 1, then 2, 4 and so on.
  const int capacity = std::max(1, 2 * list.capacity);
  SlotArrays grown{};
  if (allocate_arrays(grown, capacity, list.nvars) != 0) {
    free_arrays(grown);
    return ZKERR_OUT_OF_MEMORY;
  }
  // From here `old` holds the pointers to the previous arrays. `from` is a shallow copy of the
  // list turned back to them, so copy_slot can read the old slots while `list` already owns the
  // new ones.
  SlotArrays old = arrays_of(list);
  set_arrays(list, grown);
  GopBoxList from = list;
  set_arrays(from, old);
  for (int k = 0; k <= list.box_ndx; ++k) copy_slot(from, k, list, k);
  free_arrays(old);
  list.capacity = capacity;
  return 0;
}

// Moves box `a` into `dst` and closes the gap, keeping the order of the others.
void take_slot(GopBoxList &list, int a, GopBoxList &dst) {
  dst.nvars = list.nvars;
  dst.capacity = 1;
  dst.box_ndx = 0;
  // The box is copied out before the shift because the shift overwrites slot a. With four boxes
  // and a = 1, slots 2 and 3 move to 1 and 2 and box_ndx drops from 3 to 2; taking the last box
  // moves nothing.
  copy_slot(list, a, dst, 0);
  for (int k = a; k < list.box_ndx; ++k) copy_slot(list, k + 1, list, k);
  --list.box_ndx;
}

// Marks the boxes that tie the chosen one's key, and unmarks the chosen one.
void mark_ties(GopBoxList &list, int a, double key, bool (*in_band)(double f, double best),
               double best) {
  for (int i = 0; i <= list.box_ndx; ++i) {
    if (i == a || !in_band(list.floorval[i], best)) continue;
    // The stored value is compared with its sign, so a box marked earlier with -2 does not match a
    // key of 2 and keeps its mark.
    if (std::fabs(list.ptinf[i] - key) <= kTieSlack) list.ptinf[i] = -list.ptinf[i];
  }
  list.ptinf[a] = std::fabs(list.ptinf[a]);
}

bool within_lowest_band(double f, double best) {
  return f <= best + kTieSlack;
}
// The largest-floor choice marks the boxes clearly below the chosen floor.
bool below_highest_band(double f, double best) {
  return f <= best - kTieSlack;
}

// Where a coordinate outside the whole-number range [lo, hi] of an integer box goes.
double integer_midpoint(double lo, double hi) {
  // lo and hi are whole. Truncation goes toward zero: [2, 5] gives 3 and [-5, -2] gives -3, both
  // inside the range.
  if (hi - lo <= 1) return hi;
  return std::trunc(0.5 * (lo + hi));
}

// Rounds down, except that a bound less than 1e-6 short of a whole number goes up to it: 3.7 gives
// 3, 3.9999995 gives 4. trunc moves negative values up, so they need their own branch: for -2.3, t
// is -2, neither -3 nor -2 is within 1e-6, and trunc(-3.3) gives -3.
double rounded_upper(double ub) {
  const double t = std::trunc(ub);
  if (ub > 0) return (t + 1) - ub < kWholeSlack ? t + 1 : t;
  if (ub - (t - 1) < kWholeSlack) return t - 1;
  if (t - ub < kWholeSlack) return t;
  return std::trunc(ub - 1);
}

// The mirror image, rounding up: 2.3 gives 3 but 2.0000005 gives 2. At zero and below trunc
// already rounds up, so -2.3 gives -2, and only a value just above a whole number, such as
// -2.9999995, steps down to -3.
double rounded_lower(double lb) {
  const double t = std::trunc(lb);
  if (lb > 0) return lb - t < kWholeSlack ? t : t + 1;
  return lb - (t - 1) < kWholeSlack ? t - 1 : t;
}

template <typename Measure>
int widest(const GopBoxList *h, const int *flags, double *width, int *index, Measure measure) {
  *width = kNoFloor;
  for (int i = 0; i < h->nvars; ++i) {
    if (!flags[i]) continue;
    const double m = measure(h->lb[i], h->ub[i]);
    // The strict comparison keeps the lowest index among equal widths.
    if (m != 0 && m > *width) {
      *width = m;
      *index = i;
    }
  }
  return 0;
}

int contains(const GopBoxList *h, const double *x, int *index, double slack) {
  for (int i = 0; i < h->nvars; ++i) {
    if (x[i] < h->lb[i] - slack || x[i] > h->ub[i] + slack) {
      if (index) *index = i;
      return 0;
    }
  }
  if (index) *index = -1;
  return 1;
}

}  // namespace

int gopbbman_boxlist_init(GopBoxList *list, int capacity, int nvars) {
  list->capacity = capacity;
  list->nvars = nvars;
  list->box_ndx = -1;
  list->num_nodes = 0;
  list->max_depth = 0;
  if (capacity <= 0) return 0;
  SlotArrays a{};
  const int rc = allocate_arrays(a, capacity, nvars);
  // Installed even after a failure, with null for the arrays not reached, so that the list owns
  // whatever has to be released.
  set_arrays(*list, a);
  return rc;
}

int gopbbman_boxlist_free(GopBoxList *list) {
  if (!list) return 0;
  list->box_ndx = -1;
  list->capacity = 0;
  list->nvars = 0;
  SlotArrays a = arrays_of(*list);
  free_arrays(a);
  std::free(list);
  return 0;
}

int gopbbman_box_set(GopBoxList *h, int n, const int32_t *node_no, const double *floorval,
                     const double *lb, const double *ub, const double *pt, const double *ptval,
                     const double *ptinf, const int32_t *mptype) {
  h->capacity = 1;
  h->box_ndx = 0;
  h->num_nodes = 1;
  h->max_depth = 1;
  h->nvars = n;
  h->node_no[0] = node_no ? *node_no : 0;
  h->floorval[0] = floorval ? *floorval : kNoFloor;
  h->ptval[0] = ptval ? *ptval : kNone;
  h->ptinf[0] = ptinf ? *ptinf : kNone;
  h->mptype[0] = mptype ? *mptype : kPointNone;
  if (n <= 0) return 0;
  const size_t bytes = sizeof(double) * static_cast<size_t>(n);
  // The bounds have no default and are read whenever n is positive; the holder's arrays must
  // already have room for n entries.
  std::memcpy(h->lb, lb, bytes);
  std::memcpy(h->ub, ub, bytes);
  if (pt) std::memcpy(h->pt, pt, bytes);
  return 0;
}

int gopbbman_box_copy(const GopBoxList *src, GopBoxList *dst) {
  dst->capacity = src->capacity;
  dst->box_ndx = src->box_ndx;
  dst->nvars = src->nvars;
  dst->num_nodes = src->num_nodes;
  dst->max_depth = src->max_depth;
  // The vectors go into arrays dst must already own; no pointer changes hands.
  copy_slot(*src, 0, *dst, 0);
  return 0;
}

int gopbbman_box_append(GopBoxList *list, GopBoxList *holder, int snap) {
  // box_ndx + 2 is the number of slots needed after the append: with capacity 4 and box_ndx 3, 5
  // exceeds 4 and the list grows to 8. Growing comes before the snap, so a failure leaves the
  // holder's point alone too.
  if (list->capacity < list->box_ndx + 2 && grow(*list) != 0) return ZKERR_OUT_OF_MEMORY;
  if (snap) gopbbman_snap_box_point(holder);
  const int slot = ++list->box_ndx;
  // A shallow copy lets the list's nvars set the copy length without changing the holder.
  GopBoxList from = *holder;
  from.nvars = list->nvars;
  copy_slot(from, 0, *list, slot);
  // The holder's own number is dropped. Taking a box does not lower num_nodes, so its number is
  // not given out again.
  list->node_no[slot] = ++list->num_nodes;
  list->max_depth = std::max(list->max_depth, list->box_ndx + 1);
  return 0;
}

int gopbbman_box_take_last(GopBoxList *list, GopBoxList *dst) {
  take_slot(*list, list->box_ndx, *dst);
  return 0;
}

int gopbbman_box_take_lowest(GopBoxList *list, GopBoxList *dst) {
  double best = 1e30, key = kKeyCap;
  int a = 0;
  // `best` stays at the floor that opened the current band, and within 1e-10 of it the smaller
  // infeasibility wins. Floors 5, 3, 3 with ptinf 0, 2, -0.5: box 1 replaces box 0 on its floor,
  // then box 2 replaces box 1 because 0.5 is below 2.
  for (int i = 0; i <= list->box_ndx; ++i) {
    const double f = list->floorval[i], inf = std::fabs(list->ptinf[i]);
    if (f > best + kTieSlack) continue;
    if (f <= best - kTieSlack) {
      a = i;
      best = f;
      key = std::min(inf, kKeyCap);
    } else if (key > inf) {
      a = i;
      key = inf;
    }
  }
  mark_ties(*list, a, key, within_lowest_band, best);
  take_slot(*list, a, *dst);
  return 0;
}

int gopbbman_box_take_highest(GopBoxList *list, GopBoxList *dst) {
  double best = -1e30, key = 1e30;
  int a = 0;
  for (int i = 0; i <= list->box_ndx; ++i) {
    const double f = list->floorval[i];
    if (f >= best + kTieSlack) {
      a = i;
      best = f;
      key = list->ptinf[i];
    } else if (f >= best - kTieSlack && key > list->ptinf[i]) {
      a = i;
      key = list->ptinf[i];
    }
  }
  mark_ties(*list, a, key, below_highest_band, best);
  take_slot(*list, a, *dst);
  return 0;
}

int gopbbman_box_take_next(GopBoxList *list, GopBoxList *dst, int search_mode) {
  if (search_mode == 0) return gopbbman_box_take_last(list, dst);
  if (search_mode == 2) return gopbbman_box_take_highest(list, dst);
  return gopbbman_box_take_lowest(list, dst);
}

int gopbbman_box_contains(const GopBoxList *holder, const double *x, int *index) {
  return contains(holder, x, index, kContainSlack);
}

int gopbbman_box_contains_exact(const GopBoxList *holder, const double *x, int *index) {
  return contains(holder, x, index, 0);
}

void gopbbman_box_widen_to_point(GopBoxList *h, const double *x) {
  if (!x) return;
  for (int i = 0; i < h->nvars; ++i) {
    // With lb <= ub, x can lie beyond only one bound, so one test settles the coordinate.
    if (x[i] > h->ub[i])
      h->ub[i] = x[i];
    else
      h->lb[i] = std::min(h->lb[i], x[i]);
  }
}

int gopbbman_snap_box_point(GopBoxList *h) {
  for (int i = 0; i < h->nvars; ++i) {
    double &x = h->pt[i];
    const double lo = h->lb[i], hi = h->ub[i];
    // For bounds [0, 4], -5e-11 goes to 0 and the kind stays, while -1 goes to 2 and kind 4
    // becomes 3. ptval and ptinf keep the old point's values.
    if (x < lo && x > lo - kSnapSlack) {
      x = lo;
    } else if (x > hi && x < hi + kSnapSlack) {
      x = hi;
    } else if (!(x >= lo && x <= hi)) {
      // The negated test also brings a NaN coordinate here.
      x = 0.5 * (lo + hi);
      h->mptype[0] = moved_kind(h->mptype[0]);
    }
  }
  return 0;
}

int gopbbman_box_round_int(GopBoxList *h, const char *types, int nint) {
  if (nint <= 0) return 0;
  for (int i = 0; i < h->nvars; ++i) {
    if (types[i] == 'C') continue;
    // [1.2, 4.7] becomes [2, 4]. [2.2, 2.8] gives lo 3 and hi 2, and the return comes before its
    // own bounds are overwritten.
    const double hi = rounded_upper(h->ub[i]), lo = rounded_lower(h->lb[i]);
    if (lo > hi) return 3;
    double &x = h->pt[i];
    // A point inside the rounded range stays as it is, even when fractional. A point at 1.5 with
    // the range [2, 4] is 0.5 outside, so it moves to 3 and its kind changes.
    if ((x < lo && x <= lo - kSnapSlack) || (x > hi && x >= hi + kSnapSlack)) {
      x = integer_midpoint(lo, hi);
      h->mptype[0] = moved_kind(h->mptype[0]);
    } else if (x < lo) {
      x = lo;
    } else if (x > hi) {
      x = hi;
    }
    h->lb[i] = lo;
    h->ub[i] = hi;
  }
  return 0;
}

int gopbbman_box_widest_var(const GopBoxList *h, const int *flags, double *width, int *index) {
  return widest(h, flags, width, index, [](double lo, double hi) { return hi - lo; });
}

int gopbbman_box_widest_var_rel(const GopBoxList *h, const int *flags, double *width, int *index) {
  return widest(h, flags, width, index,
                [](double lo, double hi) { return gopbbman_reldiff(2, hi, lo, kRelFloor); });
}

int gopbbman_box_size_ratio(const SolverModel *model, const GopBoxList *h, const int *flags,
                            double *ratio) {
  const double tol = model->gop_params->gop_boxtol;
  const NlpVarTable &vars = model->nlp_code->vars;
  // Summing logarithms gives the geometric mean without the underflow a long product of small
  // ratios could cause: ratios 0.5 and 0.125 give 0.25.
  double log_sum = 0;
  int count = 0;
  for (int i = 0; i < h->nvars && i < vars.count; ++i) {
    const double full = vars.upper[i] - vars.lower[i], w = h->ub[i] - h->lb[i];
    // With a positive tolerance these tests also keep zero widths out of the division and the
    // logarithm.
    if (!flags[i] || full < tol || w < tol) continue;
    log_sum += std::log(w / full);
    ++count;
  }
  *ratio = count == 0 ? 1 : std::exp(log_sum / count);
  return 0;
}
