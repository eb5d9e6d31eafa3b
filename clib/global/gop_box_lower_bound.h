// The lower-bound side of one pass of the global box loop, after the box's bounds are loaded into
// the working models and propagation has run: the convex relaxation Cmodel of the box is built
// and solved (as an LP, an NLP or a MIP), its outcome classified, the box closed when it cannot
// hold a better point (or holds the incumbent with its gap closed), the box floor raised
// otherwise; then the cut rounds improve the relaxation and its bound, and the relaxation's point
// is measured, adjusted and, when it is not sharp, re-optimized into the start point of the box's
// local search.
#ifndef GLOBAL_GOP_BOX_LOWER_BOUND_H
#define GLOBAL_GOP_BOX_LOWER_BOUND_H

struct GopSearchState;

// What the loop does with the box after its lower-bound side.
enum class GopBoxVerdict {
  kOpen,           // the box stays open: the local search of the box follows
  kClosed,         // the box is discarded (infeasible, cannot improve, numerical trouble)
  kClosedOptimal,  // closed as optimal around the incumbent (appended to the incumbent boxes)
  kSearchEnds,     // the search ends with code 0 (unboundedness found or settled)
};

// Resets the per-box state (state->relax) when the loop takes a box: the marks and flags that
// live for one box, tgc_iter 0 with its limit, the entry floor := the box's floor, and tgc_pt and
// cut_pt := Amodel's variable start values. Call after the box is loaded and bestin decided.
void gop_box_relax_take(GopSearchState *state);

// tgc_pt and cut_pt := the start values of every variable of Amodel's table (the auxiliaries
// its relaxation added included: the cut rounds evaluate and cut at points of the whole table);
// empty without a table.
void gop_box_relax_start_points(GopSearchState *state);

// Runs the relaxation of the current box, its cut rounds and the repair of its point. Writes
// *verdict. Returns 0 or the code that ends the search (2017 with time_expired, 2038 with a
// relaxation that is not linear, any failing call's code).
int gopbandb_box_lower_side(GopSearchState *state, GopBoxVerdict *verdict);

#endif  // GLOBAL_GOP_BOX_LOWER_BOUND_H
