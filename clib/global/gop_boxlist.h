// The open boxes of the global branch and bound and the small geometric operations on a box. A
// box is a hyper-rectangle over the model's variables with what the search knows about it: a
// lower bound of the objective, a point inside it and what that point is worth. The same record
// with room for one or two boxes holds a single box (the box being processed, copies of the best
// box, the incumbent boxes); single-box operations read and write slot 0 of such a holder.
#ifndef GLOBAL_GOP_BOXLIST_H
#define GLOBAL_GOP_BOXLIST_H

#include <cstdint>

struct SolverModel;

// Kinds of a box point (mptype).
enum GopPointKind : int32_t {
  kPointNone = 0,        // no point information (the root box)
  kPointMovedLocal = 1,  // a local solution of an ancestor, moved into this box
  kPointLocal = 2,       // a local solution found in the box; ptval is its objective value
  kPointMovedBest = 3,   // the incumbent, moved into this box
  kPointBest = 4,        // the incumbent; ptinf is 0
};

// Per-box arrays are indexed by slot; the vectors are box-major (box k at k * nvars).
struct GopBoxList {
  int32_t capacity;   // box slots allocated
  int32_t box_ndx;    // last slot held; -1 = empty
  int32_t nvars;      // variables per box
  int32_t num_nodes;  // boxes appended over the list's life; the number of the next one
  int32_t max_depth;  // peak number of boxes held at once
  int32_t *node_no;
  double *floorval;  // lower bound of the objective over the box; -1e30 = none known
  double *lb;
  double *ub;
  double *pt;
  double *ptval;  // objective value at the point; 1e30 = none
  // Infeasibility of the point, the selection's tie-break key: 1e30 unknown, 0 for an incumbent.
  // Its sign marks boxes that tied the last choice; only its magnitude is a measure.
  double *ptinf;
  int32_t *mptype;  // GopPointKind
};

// Sets up a zeroed record with `capacity` empty slots. Returns 0, or 2001 at the first array
// that cannot be allocated (the arrays made so far are released by gopbbman_boxlist_free).
int gopbbman_boxlist_init(GopBoxList *list, int capacity, int nvars);
// Releases the arrays and then the record itself (made with malloc or calloc); NULL is allowed.
int gopbbman_boxlist_free(GopBoxList *list);

// Makes `holder` a one-box list. A NULL scalar takes its default (number 0, floor -1e30, ptval
// and ptinf 1e30, kind 0); a NULL `pt` leaves the point as it was. Returns 0.
int gopbbman_box_set(GopBoxList *holder, int n, const int32_t *node_no, const double *floorval,
                     const double *lb, const double *ub, const double *pt, const double *ptval,
                     const double *ptinf, const int32_t *mptype);
// Copies the list fields and slot 0 of `src` into `dst`. Returns 0.
int gopbbman_box_copy(const GopBoxList *src, GopBoxList *dst);

// Appends the box of `holder` (its point first snapped into its bounds when `snap` is set). A
// full list doubles its capacity; when that fails the list is left exactly as it was and 2001
// is returned.
int gopbbman_box_append(GopBoxList *list, GopBoxList *holder, int snap);
// Move one box out of a non-empty list into slot 0 of `dst`: the last one (depth first), the one
// of the smallest floor (best bound first, ties to the least infeasible point) or the largest.
int gopbbman_box_take_last(GopBoxList *list, GopBoxList *dst);
int gopbbman_box_take_lowest(GopBoxList *list, GopBoxList *dst);
int gopbbman_box_take_highest(GopBoxList *list, GopBoxList *dst);
// Takes the next box by the search mode (ZK_IPARAM_GOP_BBSRCHMD): 0 last, 2 highest, else lowest.
int gopbbman_box_take_next(GopBoxList *list, GopBoxList *dst, int search_mode);

// Whether x lies in the box (within 1e-15, or exactly); `*index` gets the first coordinate
// outside, or -1. `index` may be NULL.
int gopbbman_box_contains(const GopBoxList *holder, const double *x, int *index);
int gopbbman_box_contains_exact(const GopBoxList *holder, const double *x, int *index);
// Widens the box to hold x (NULL: nothing).
void gopbbman_box_widen_to_point(GopBoxList *holder, const double *x);
// Moves the box point into the box: a coordinate within 1e-10 outside goes to the bound, one
// further outside to the midpoint, which turns an incumbent or local point into a moved one.
int gopbbman_snap_box_point(GopBoxList *holder);
// Rounds the bounds of the non-'C' coordinates inward to whole numbers and keeps the point on
// them. Returns 0, or 3 when some coordinate holds no whole number (coordinates before it keep
// their new bounds).
int gopbbman_box_round_int(GopBoxList *holder, const char *types, int nint);
// The widest coordinate with a nonzero flag, by absolute or by relative width: *width starts at
// -1e30 and *index is left as the caller set it when none has a nonzero width.
int gopbbman_box_widest_var(const GopBoxList *holder, const int *flags, double *width, int *index);
int gopbbman_box_widest_var_rel(const GopBoxList *holder, const int *flags, double *width,
                                int *index);
// Geometric mean of the box widths over the model's variable widths for the flagged coordinates
// whose both widths reach ZK_DPARAM_GOP_BOXTOL; 1 when none does.
int gopbbman_box_size_ratio(const SolverModel *model, const GopBoxList *holder, const int *flags,
                            double *ratio);

#endif
